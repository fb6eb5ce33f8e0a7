#include "engine/pe_resources.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "engine/pe_layout.h"

namespace brindle {

namespace {

using pe::hex;

struct Entry {
    uint32_t name;    // an id, or kResourceNameIsString and a name's offset
    uint32_t target;  // kResourceTargetIsTable and a table's offset, or a data entry's offset
};

// The resource section as the tree sees it: offsets in the tree count from
// the root table, and everything they reach must lie in the section's bytes.
class ResourceTree {
public:
    ResourceTree(ByteSource& source, uint64_t root, uint64_t limit, std::string section)
        : source_(source), root_(root), limit_(limit), section_(std::move(section)) {}

    Expected<std::vector<Entry>> table(uint32_t offset) {
        std::array<uint8_t, pe::kResourceTableSize> header{};
        BRINDLE_CHECK(read(offset, header, "table"));
        const uint64_t count = uint64_t{load_u16(&header[pe::kResourceNamedEntries])} +
                               load_u16(&header[pe::kResourceIdEntries]);
        if (count * pe::kResourceEntrySize > limit_ - offset - header.size()) {
            return make_error("PE resource directory: entry count " + std::to_string(count) + " of the table at " +
                              hex(offset) + " runs past the section " + section_);
        }
        std::vector<uint8_t> bytes(count * pe::kResourceEntrySize);
        BRINDLE_CHECK(read(offset + header.size(), bytes, "entries"));
        std::vector<Entry> entries(count);
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint8_t* p = &bytes[i * pe::kResourceEntrySize];
            entries[i] = {load_u32(p), load_u32(p + 4)};
        }
        return entries;
    }

    // Whether the entry's string name equals `wanted` without case. Names
    // of another length are ruled out from their length field alone.
    Expected<bool> name_matches(const Entry& entry, std::u16string_view wanted) {
        const uint32_t offset = entry.name & ~pe::kResourceNameIsString;
        std::array<uint8_t, 2> length_field{};
        BRINDLE_CHECK(read(offset, length_field, "name"));
        const uint16_t length = load_u16(length_field.data());
        if (length != wanted.size()) return false;
        std::vector<uint8_t> bytes(uint64_t{length} * 2);
        BRINDLE_CHECK(read(uint64_t{offset} + 2, bytes, "name"));
        std::u16string text(length, u'\0');
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(load_u16(&bytes[i * 2]));
        return equals_ignore_case(text, wanted);
    }

    Status read(uint64_t offset, std::span<uint8_t> out, std::string_view what) {
        if (offset > limit_ || out.size() > limit_ - offset) {
            return make_error("PE resource directory: " + std::string(what) + " at " + hex(offset) +
                              " runs past the section " + section_);
        }
        return source_.read_at(root_ + offset, out, "PE resource directory");
    }

private:
    ByteSource& source_;
    uint64_t root_;   // file offset of the root table
    uint64_t limit_;  // bytes of the section from the root on
    std::string section_;
};

// Follows an entry of the type or name level down to its table. The tree
// has a fixed depth, so the walk ends anyway; refusing an entry that leads
// back up names the damage instead of reporting a confusing miss.
Expected<uint32_t> descend(const Entry& entry, std::vector<uint32_t>& path, const std::string& what) {
    if ((entry.target & pe::kResourceTargetIsTable) == 0) {
        return make_error("PE resource directory: the entry of " + what + " points to data where a table belongs");
    }
    const uint32_t offset = entry.target & ~pe::kResourceTargetIsTable;
    if (std::find(path.begin(), path.end(), offset) != path.end()) {
        return make_error("PE resource directory: the entry of " + what + " leads to the table at " + hex(offset) +
                          ", which loops back to an enclosing table");
    }
    path.push_back(offset);
    return offset;
}

std::string quoted(std::u16string_view name) { return "\"" + utf16_to_utf8(name) + "\""; }

}  // namespace

Expected<std::optional<PeResource>> find_resource(ByteSource& source, const PeImage& image, uint16_t type,
                                                  std::u16string_view name) {
    if (image.resources.address == 0) return std::optional<PeResource>{};
    BRINDLE_TRY(const PeFileRange root,
                map_rva(image, image.resources.address, pe::kResourceTableSize, "PE resource directory"));
    const PeSection& section = image.sections[root.section];
    const uint64_t limit = uint64_t{section.raw_offset} + section.raw_size - root.file_offset;
    ResourceTree tree(source, root.file_offset, limit, "\"" + section.name + "\"");
    std::vector<uint32_t> path{0};

    BRINDLE_TRY(const std::vector<Entry> types, tree.table(0));
    const auto type_entry = std::find_if(types.begin(), types.end(), [&](const Entry& e) {
        return (e.name & pe::kResourceNameIsString) == 0 && e.name == type;
    });
    if (type_entry == types.end()) return std::optional<PeResource>{};
    const std::string type_text = "type " + std::to_string(type);
    BRINDLE_TRY(const uint32_t names_offset, descend(*type_entry, path, type_text));

    BRINDLE_TRY(const std::vector<Entry> names, tree.table(names_offset));
    const Entry* name_entry = nullptr;
    for (const Entry& e : names) {
        if ((e.name & pe::kResourceNameIsString) == 0) continue;
        BRINDLE_TRY(const bool matches, tree.name_matches(e, name));
        if (matches) {
            name_entry = &e;
            break;
        }
    }
    if (name_entry == nullptr) return std::optional<PeResource>{};
    const std::string name_text = type_text + " name " + quoted(name);
    BRINDLE_TRY(const uint32_t languages_offset, descend(*name_entry, path, name_text));

    BRINDLE_TRY(const std::vector<Entry> languages, tree.table(languages_offset));
    if (languages.empty()) return std::optional<PeResource>{};
    const Entry& language = languages.front();
    if ((language.target & pe::kResourceTargetIsTable) != 0) {
        return make_error("PE resource directory: the language entry of " + name_text +
                          " points to a further table; resources have three levels");
    }

    std::array<uint8_t, pe::kResourceDataEntrySize> data_entry{};
    BRINDLE_CHECK(tree.read(language.target, data_entry, "data entry"));
    const uint32_t data_rva = load_u32(data_entry.data());
    const uint32_t data_size = load_u32(data_entry.data() + 4);
    BRINDLE_TRY(const PeFileRange data, map_rva(image, data_rva, data_size, "PE resource data of " + name_text));
    return std::optional<PeResource>{PeResource{data.file_offset, data_size, language.name}};
}

}  // namespace brindle
