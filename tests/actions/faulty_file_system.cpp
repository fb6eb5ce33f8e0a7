/*
 * Wraps another file service, and each file it opens, so that chosen calls fail with an injected
 * error. Every counted call, on the service or on an opened file, goes through Tick on the one
 * FaultyFileSystem, which holds a single counter, target and mode for all of them. When Tick
 * returns an error, the call returns it without reaching the inner service; otherwise the call is
 * forwarded. FailAt or FailFrom must be called to arm it, and each restarts the count.
 */
#include "actions/faulty_file_system.h"

#include <string>

namespace brindle::actions_test {

namespace {

// Holds the inner file and a reference to its owner, so the owner must outlive every file it
// opened.
class FaultyFile final : public File {
public:
    FaultyFile(std::unique_ptr<File> inner, FaultyFileSystem& owner) : inner_(std::move(inner)), owner_(owner) {}

    Expected<size_t> read(std::span<uint8_t> buffer) override {
        BRINDLE_CHECK(owner_.Tick("read"));
        return inner_->read(buffer);
    }
    Status write(std::span<const uint8_t> data) override {
        BRINDLE_CHECK(owner_.Tick("write"));
        return inner_->write(data);
    }
    // Seeking and size queries are not counted and never fail, as with current_folder on the
    // service.
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override { return inner_->seek(offset, from); }
    Expected<uint64_t> size() override { return inner_->size(); }
    Status set_size(uint64_t size) override {
        BRINDLE_CHECK(owner_.Tick("set_size"));
        return inner_->set_size(size);
    }
    Status flush() override {
        BRINDLE_CHECK(owner_.Tick("flush"));
        return inner_->flush();
    }
    // One tick counts the whole copy. A wrapped source is unwrapped, so the inner file copies from
    // its own kind of file rather than from the wrapper.
    Expected<uint64_t> copy_from(File& source, uint64_t size) override {
        BRINDLE_CHECK(owner_.Tick("copy"));
        auto* faulty = dynamic_cast<FaultyFile*>(&source);
        return inner_->copy_from(faulty ? *faulty->inner_ : source, size);
    }

private:
    std::unique_ptr<File> inner_;
    FaultyFileSystem& owner_;
};

}  // namespace

// Arms a single failure and zeroes the count, so `n` counts only calls made after this one.
void FaultyFileSystem::FailAt(uint64_t n, uint32_t code) {
    failAt_ = n;
    code_ = code;
    calls_ = 0;
    fired_ = false;
    sticky_ = false;
}

// Same reset as FailAt, with the sticky mode turned on afterwards.
void FaultyFileSystem::FailFrom(uint64_t n, uint32_t code) {
    FailAt(n, code);
    sticky_ = true;
}

Status FaultyFileSystem::Tick(std::string_view what) {
    ++calls_;
    // Passes when disarmed (failAt_ is 0), before the target, or after it in single-failure mode.
    // For example, FailAt(3) fails only call 3, while FailFrom(3) fails calls 3, 4, 5 and onward.
    if (failAt_ == 0 || calls_ < failAt_ || (calls_ > failAt_ && !sticky_)) return {};
    fired_ = true;
    return make_error("injected failure of call " + std::to_string(calls_) + " (" + std::string(what) + ")", code_);
}

Expected<std::unique_ptr<File>> FaultyFileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                       FileDisposition disposition) {
    BRINDLE_CHECK(Tick("open"));
    BRINDLE_TRY(auto file, inner_.open(path, access, share, disposition));
    // The open is counted before it reaches the inner service, and a successful open returns a
    // wrapper, so later reads and writes on that file are counted too.
    return std::unique_ptr<File>(std::make_unique<FaultyFile>(std::move(file), *this));
}

Expected<uint32_t> FaultyFileSystem::attributes(std::u16string_view path) {
    BRINDLE_CHECK(Tick("attributes"));
    return inner_.attributes(path);
}

Status FaultyFileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    BRINDLE_CHECK(Tick("set_attributes"));
    return inner_.set_attributes(path, attributes);
}

Status FaultyFileSystem::remove_file(std::u16string_view path) {
    BRINDLE_CHECK(Tick("remove_file"));
    return inner_.remove_file(path);
}

Status FaultyFileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    BRINDLE_CHECK(Tick("rename"));
    return inner_.rename(from, to, replace_existing);
}

Status FaultyFileSystem::create_folder(std::u16string_view path) {
    BRINDLE_CHECK(Tick("create_folder"));
    return inner_.create_folder(path);
}

Status FaultyFileSystem::remove_folder(std::u16string_view path) {
    BRINDLE_CHECK(Tick("remove_folder"));
    return inner_.remove_folder(path);
}

Expected<std::vector<FolderEntry>> FaultyFileSystem::list_folder(std::u16string_view path) {
    BRINDLE_CHECK(Tick("list_folder"));
    return inner_.list_folder(path);
}

Expected<std::u16string> FaultyFileSystem::current_folder() { return inner_.current_folder(); }

Status FaultyFileSystem::set_current_folder(std::u16string_view path) {
    BRINDLE_CHECK(Tick("set_current_folder"));
    return inner_.set_current_folder(path);
}

Status FaultyFileSystem::flush_folder(std::u16string_view path) {
    BRINDLE_CHECK(Tick("flush_folder"));
    return inner_.flush_folder(path);
}

Status FaultyFileSystem::flush_files(std::span<const std::u16string> paths) {
    BRINDLE_CHECK(Tick("flush_files"));
    return inner_.flush_files(paths);
}

Status FaultyFileSystem::flush_folders(std::span<const std::u16string> paths) {
    BRINDLE_CHECK(Tick("flush_folders"));
    return inner_.flush_folders(paths);
}

}  // namespace brindle::actions_test
