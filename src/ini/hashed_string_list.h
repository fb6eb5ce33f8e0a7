#pragma once
// A list of text lines with hashed look-ups of whole lines (IndexOf) and of
// the name parts of "name=value" lines (IndexOfName). The ini tables use it
// for their section list, where each line owns the section's own list as
// its object, and for every section's lines.
//
// Of several equal lines or names, look-ups return the LAST one (highest
// index); an ini file that repeats a section or a name is read and written
// through its later copy.
//
// Both hashes are built on first use by adding every line in index order
// and from then on follow each change to the list (append, insert, delete,
// replacing a line) instead of being rebuilt, so a table filled or edited
// key by key stays linear overall. Only Clear and switching the case
// sensitivity drop them for a rebuild at the next look-up. Unless the list
// is case-sensitive, keys are compared by their upper-case forms.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/string_hash.h"

namespace brindle {

class TRVHashedStringList {
public:
    static constexpr char16_t NameValueSeparator = u'=';

    explicit TRVHashedStringList(bool caseSensitive = false);
    ~TRVHashedStringList();
    TRVHashedStringList(TRVHashedStringList&&) noexcept;
    TRVHashedStringList& operator=(TRVHashedStringList&&) noexcept;
    TRVHashedStringList(const TRVHashedStringList&) = delete;
    TRVHashedStringList& operator=(const TRVHashedStringList&) = delete;

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::u16string& Strings(int index) const;
    const std::u16string& operator[](int index) const { return Strings(index); }
    // The list owned by line `index`, or null.
    TRVHashedStringList* Objects(int index) const;

    // Appends; returns the new line's index.
    int Add(std::u16string text);
    int AddObject(std::u16string text, std::unique_ptr<TRVHashedStringList> object);
    // 0 <= index <= Count().
    void Insert(int index, std::u16string text);
    void InsertObject(int index, std::u16string text, std::unique_ptr<TRVHashedStringList> object);
    // Replaces a line's text; its object stays.
    void Put(int index, std::u16string text);
    void Delete(int index);
    void Clear();

    // The index of the last line equal to `text`, or -1.
    int IndexOf(std::u16string_view text) const;
    // The index of the last line whose name part is `name`, or -1.
    int IndexOfName(std::u16string_view name) const;

    // The text before the first "=" ("" for a line without one).
    std::u16string_view Names(int index) const;
    // The text after the first "=" ("" for a line without one).
    std::u16string_view ValueFromIndex(int index) const;
    // The value of the last line named `name` ("" when there is none).
    std::u16string Values(std::u16string_view name) const;

    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);

    // All lines, in order.
    std::vector<std::u16string> Lines() const;

private:
    struct Line {
        std::u16string text;
        std::unique_ptr<TRVHashedStringList> object;
    };

    static bool HasName(std::u16string_view text);
    static std::u16string_view NameOf(std::u16string_view text);
    std::u16string KeyOf(std::u16string_view text) const;
    int Find(const TRVStringHash& hash, std::u16string_view key) const;

    void UpdateValueHash() const;
    void UpdateNameHash() const;
    // Enters / removes line `index` in the hashes that are valid.
    void HashLine(int index) const;
    void UnhashLine(int index) const;
    void InvalidateHashes();

    std::vector<Line> lines_;
    bool caseSensitive_ = false;
    // Look-up caches, built lazily by const look-ups.
    mutable std::unique_ptr<TRVStringHash> valueHash_;
    mutable std::unique_ptr<TRVStringHash> nameHash_;
    mutable bool valueHashValid_ = false;
    mutable bool nameHashValid_ = false;
};

}  // namespace brindle
