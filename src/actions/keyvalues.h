#pragma once
// TKeyValues: a small reader of Valve's KeyValues text, enough to read the
// search paths of a Source-engine game's gameinfo.txt:
//
//   "GameInfo"
//   {
//       FileSystem
//       {
//           SearchPaths
//           {
//               // comment
//               game+mod    cstrike/custom/*
//           }
//       }
//   }
//
// Keys and values are tokens, quoted or bare; a token followed by "{" names
// a block. Lookups go by a path of block names, each followed by "{", and a
// final key: Get("GameInfo{FileSystem{SearchPaths{game+mod").
//
// The file is outside input. It is read whole up to kMaxFileSize, blocks
// nest at most kMaxDepth deep, and a "}" without an open block, a file that
// ends inside a block or inside a quote is an error, never a crash and
// never a half-read tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

// One key/value pair.
struct TKeyValuesData {
    std::u16string Key;
    std::u16string Value;
};

// One "{ ... }" block: its pairs and child blocks in file order.
struct TKeyValuesBlock {
    std::u16string Name;
    std::vector<TKeyValuesData> Pairs;
    std::vector<TKeyValuesBlock*> Children;
    TKeyValuesBlock* Parent = nullptr;  // null for a top-level block
};

class TKeyValues {
public:
    // gameinfo.txt holds a few kilobytes; anything far beyond is no
    // KeyValues file the installer has business reading.
    static constexpr uint64_t kMaxFileSize = uint64_t{4} << 20;
    static constexpr size_t kMaxDepth = 64;

    // Reads `path` through `files` when Parse is called.
    TKeyValues(FileSystem& files, std::u16string path);
    // Parses `bytes` (the content of a file already read).
    explicit TKeyValues(std::vector<uint8_t> bytes);
    TKeyValues(const TKeyValues&) = delete;
    TKeyValues& operator=(const TKeyValues&) = delete;

    // Reads and parses the text, replacing what an earlier call read. Fails
    // when the file cannot be read or is malformed; the reader is then
    // empty and every Get gives "".
    Status Parse();

    // The value at `path` (block names each followed by "{", then a key),
    // names and keys compared with case. A block name that matches nothing
    // at its level is passed over; a missing or empty key gives "".
    std::u16string Get(std::u16string_view path) const;

    const std::vector<TKeyValuesBlock*>& TopBlocks() const { return topBlocks_; }
    // Pairs that come before any block. They belong to no block, so they
    // are kept at the root: Get with a bare key ("key", no "{") finds them.
    // Pairs after a top-level block has closed go to the most recent
    // top-level block instead.
    const std::vector<TKeyValuesData>& RootPairs() const { return rootPairs_; }

private:
    void Clear();

    FileSystem* files_ = nullptr;
    std::u16string path_;
    std::vector<uint8_t> bytes_;

    // Owns every block; the other lists point into it.
    std::vector<std::unique_ptr<TKeyValuesBlock>> blocks_;
    std::vector<TKeyValuesBlock*> topBlocks_;
    std::vector<TKeyValuesData> rootPairs_;
};

}  // namespace brindle
