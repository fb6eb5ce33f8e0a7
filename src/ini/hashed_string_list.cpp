/*
 * Keeps the lines in a vector of text and owned-object pairs, plus two TRVStringHash indexes that
 * map keys to line indices: one for whole lines and one for the name parts. Each edit goes through
 * InsertObject, Put or Delete. These take the old text out of the valid hashes, move the stored
 * indices of the lines that follow, and enter the new text. Because of this, a valid hash always
 * matches lines_. Look-ups first call UpdateValueHash or UpdateNameHash, which rebuild only while
 * the valid flag is down. KeyOf, which builds the stored keys, and Find, which looks them up, must
 * apply the same case rule.
 */
#include "ini/hashed_string_list.h"

#include <cassert>
#include <climits>
#include <utility>

#include "base/text.h"

namespace brindle {

TRVHashedStringList::TRVHashedStringList(bool caseSensitive) : caseSensitive_(caseSensitive) {}
TRVHashedStringList::~TRVHashedStringList() = default;
TRVHashedStringList::TRVHashedStringList(TRVHashedStringList&&) noexcept = default;
TRVHashedStringList& TRVHashedStringList::operator=(TRVHashedStringList&&) noexcept = default;

const std::u16string& TRVHashedStringList::Strings(int index) const {
    assert(index >= 0 && index < Count());
    return lines_[static_cast<size_t>(index)].text;
}

TRVHashedStringList* TRVHashedStringList::Objects(int index) const {
    assert(index >= 0 && index < Count());
    return lines_[static_cast<size_t>(index)].object.get();
}

int TRVHashedStringList::Add(std::u16string text) { return AddObject(std::move(text), nullptr); }

int TRVHashedStringList::AddObject(std::u16string text, std::unique_ptr<TRVHashedStringList> object) {
    // The index is taken before the insert, so it is the appended line's index; InsertObject at
    // Count() moves no stored index.
    const int index = Count();
    InsertObject(index, std::move(text), std::move(object));
    return index;
}

void TRVHashedStringList::Insert(int index, std::u16string text) { InsertObject(index, std::move(text), nullptr); }

void TRVHashedStringList::InsertObject(int index, std::u16string text, std::unique_ptr<TRVHashedStringList> object) {
    assert(index >= 0 && index <= Count());
    // Indices are ints (-1 means "absent"); inputs are bounded by the ini
    // tables' file size limit long before this.
    assert(lines_.size() < static_cast<size_t>(INT_MAX));
    if (index < Count()) {
        if (valueHashValid_) valueHash_->ShiftValues(index, 1);
        if (nameHashValid_) nameHash_->ShiftValues(index, 1);
    }
    // The line is stored before HashLine runs, because HashLine reads its text back through
    // Strings(index).
    lines_.insert(lines_.begin() + index, Line{std::move(text), std::move(object)});
    HashLine(index);
}

void TRVHashedStringList::Put(int index, std::u16string text) {
    assert(index >= 0 && index < Count());
    // UnhashLine rebuilds the key from the text now stored, so it must run before the text is
    // overwritten; otherwise it would look for the new key.
    UnhashLine(index);
    lines_[static_cast<size_t>(index)].text = std::move(text);
    HashLine(index);
}

void TRVHashedStringList::Delete(int index) {
    assert(index >= 0 && index < Count());
    UnhashLine(index);
    const bool last = index == Count() - 1;
    lines_.erase(lines_.begin() + index);
    if (!last) {
        if (valueHashValid_) valueHash_->ShiftValues(index + 1, -1);
        if (nameHashValid_) nameHash_->ShiftValues(index + 1, -1);
    }
}

void TRVHashedStringList::Clear() {
    lines_.clear();
    InvalidateHashes();
}

void TRVHashedStringList::SetCaseSensitive(bool value) {
    // Returning early here keeps the built hashes when nothing changes.
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    // Keys built under the old case rule would no longer match what Find looks for.
    InvalidateHashes();
}

int TRVHashedStringList::IndexOf(std::u16string_view text) const {
    // Const, but it may build the mutable cache.
    UpdateValueHash();
    return Find(*valueHash_, text);
}

int TRVHashedStringList::IndexOfName(std::u16string_view name) const {
    UpdateNameHash();
    return Find(*nameHash_, name);
}

std::u16string_view TRVHashedStringList::Names(int index) const { return NameOf(Strings(index)); }

std::u16string_view TRVHashedStringList::ValueFromIndex(int index) const {
    const std::u16string_view text = Strings(index);
    // Only the first "=" splits the line, so "a=b=c" has the value "b=c".
    const size_t separator = text.find(NameValueSeparator);
    if (separator == std::u16string_view::npos) return {};
    return text.substr(separator + 1);
}

std::u16string TRVHashedStringList::Values(std::u16string_view name) const {
    const int index = IndexOfName(name);
    // A missing name and an empty value both give "".
    if (index < 0) return {};
    return std::u16string(ValueFromIndex(index));
}

std::vector<std::u16string> TRVHashedStringList::Lines() const {
    std::vector<std::u16string> result;
    result.reserve(lines_.size());
    for (const Line& line : lines_) result.push_back(line.text);
    return result;
}

bool TRVHashedStringList::HasName(std::u16string_view text) {
    // A line such as "=x" has an empty name and is entered in the name hash. A line without "=" is
    // never entered, so IndexOfName("") finds only the former.
    return text.find(NameValueSeparator) != std::u16string_view::npos;
}

std::u16string_view TRVHashedStringList::NameOf(std::u16string_view text) {
    const size_t separator = text.find(NameValueSeparator);
    if (separator == std::u16string_view::npos) return {};
    return text.substr(0, separator);
}

std::u16string TRVHashedStringList::KeyOf(std::u16string_view text) const {
    return caseSensitive_ ? std::u16string(text) : to_upper(text);
}

int TRVHashedStringList::Find(const TRVStringHash& hash, std::u16string_view key) const {
    // When the list is not case-sensitive, the stored keys are upper case (KeyOf), so the look-up
    // goes through ValueOfUpperCase.
    return caseSensitive_ ? hash.ValueOf(key) : hash.ValueOfUpperCase(key);
}

void TRVHashedStringList::UpdateValueHash() const {
    if (valueHashValid_) return;
    if (!valueHash_) valueHash_ = std::make_unique<TRVStringHash>();
    valueHash_->Clear();
    valueHash_->Reserve(lines_.size());
    // In index order, each at its chain's head: later lines come first.
    for (size_t i = 0; i < lines_.size(); ++i) valueHash_->Add(KeyOf(lines_[i].text), static_cast<int>(i));
    valueHashValid_ = true;
}

void TRVHashedStringList::UpdateNameHash() const {
    if (nameHashValid_) return;
    if (!nameHash_) nameHash_ = std::make_unique<TRVStringHash>();
    nameHash_->Clear();
    nameHash_->Reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::u16string_view text = lines_[i].text;
        if (HasName(text)) nameHash_->Add(KeyOf(NameOf(text)), static_cast<int>(i));
    }
    nameHashValid_ = true;
}

void TRVHashedStringList::HashLine(int index) const {
    const std::u16string_view text = Strings(index);
    // The line may sit between existing ones, so it cannot simply go to the chain's head as in the
    // in-order rebuild.
    if (valueHashValid_) valueHash_->AddOrdered(KeyOf(text), index);
    if (nameHashValid_ && HasName(text)) nameHash_->AddOrdered(KeyOf(NameOf(text)), index);
}

void TRVHashedStringList::UnhashLine(int index) const {
    const std::u16string_view text = Strings(index);
    if (valueHashValid_) {
        // A valid hash holds every line's key at its index; a miss means the hash has drifted from
        // lines_.
        [[maybe_unused]] const bool removed = valueHash_->RemoveItem(KeyOf(text), index);
        assert(removed);
    }
    // Only lines with "=" were entered in the name hash.
    if (nameHashValid_ && HasName(text)) {
        [[maybe_unused]] const bool removed = nameHash_->RemoveItem(KeyOf(NameOf(text)), index);
        assert(removed);
    }
}

void TRVHashedStringList::InvalidateHashes() {
    valueHashValid_ = false;
    nameHashValid_ = false;
    // The hash objects are kept and refilled by the next Update call.
    if (valueHash_) valueHash_->Clear();
    if (nameHash_) nameHash_->Clear();
}

}  // namespace brindle
