/*
 * listen registers a class-and-name key in the shared table with a fresh queue and hands back an
 * inbox holding that same queue. send finds a listening window, appends to its queue and records
 * the message in the table's sent log. The inbox's poll takes messages from the front, and
 * destroying the inbox removes the window from the table, so later sends to it fail.
 */
#include "platform/fake/fake_window_messages.h"

#include "platform/win_error.h"

namespace brindle {

class FakeMessageInbox final : public MessageInbox {
public:
    FakeMessageInbox(FakeWindowTable& table, FakeWindowTable::Key key, std::shared_ptr<std::deque<WindowMessage>> queue)
        : table_(table), key_(std::move(key)), queue_(std::move(queue)) {}
    // The from_lower_rights list for the class is not removed and stays visible after the window
    // is gone.
    ~FakeMessageInbox() override { table_.windows_.erase(key_); }

    // Messages come out in the order they were sent.
    std::optional<WindowMessage> poll() override {
        if (queue_->empty()) return std::nullopt;
        WindowMessage message = queue_->front();
        queue_->pop_front();
        return message;
    }
    // Nothing arrives while a single-threaded test waits.
    void wait(uint32_t) override {}

private:
    FakeWindowTable& table_;
    FakeWindowTable::Key key_;
    std::shared_ptr<std::deque<WindowMessage>> queue_;
};

const std::pair<const FakeWindowTable::Key, FakeWindowTable::Queue>* FakeWindowTable::find(
    std::u16string_view class_name, std::u16string_view window_name) const {
    // Matches are exact, case included. With an empty name, the first window of the class in map
    // order wins: of ("C","b") and ("C","a"), ("C","a") is found.
    for (const auto& window : windows_) {
        if (window.first.first == class_name && (window_name.empty() || window.first.second == window_name)) {
            return &window;
        }
    }
    return nullptr;
}

bool FakeWindowTable::exists(std::u16string_view class_name, std::u16string_view window_name) const {
    return find(class_name, window_name) != nullptr;
}

std::vector<uint32_t> FakeWindowTable::from_lower_rights(std::u16string_view class_name) const {
    const auto found = from_lower_rights_.find(class_name);
    // Returns a copy, which is empty when no window of this class has ever listened.
    return found == from_lower_rights_.end() ? std::vector<uint32_t>{} : found->second;
}

Expected<std::unique_ptr<MessageInbox>> FakeWindowMessages::listen(std::u16string_view class_name,
                                                                   std::u16string_view window_name,
                                                                   std::span<const uint32_t> from_lower_rights) {
    FakeWindowTable::Key key{std::u16string(class_name), std::u16string(window_name)};
    // Only an identical class and name collide, so the same class may listen under several names
    // at once.
    if (table_.windows_.count(key) != 0) {
        return make_error("a window of this class and name already listens", win_error::kAlreadyExists);
    }
    auto queue = std::make_shared<std::deque<WindowMessage>>();
    table_.windows_[key] = queue;
    // This list is keyed by class alone, so a later listen of that class under another name
    // replaces it.
    table_.from_lower_rights_[key.first].assign(from_lower_rights.begin(), from_lower_rights.end());
    return std::unique_ptr<MessageInbox>(std::make_unique<FakeMessageInbox>(table_, std::move(key), std::move(queue)));
}

bool FakeWindowMessages::exists(std::u16string_view class_name, std::u16string_view window_name) {
    return table_.exists(class_name, window_name);
}

Status FakeWindowMessages::send(std::u16string_view class_name, std::u16string_view window_name,
                                const WindowMessage& message) {
    const auto* found = table_.find(class_name, window_name);
    // The log records the names of the window actually found, so a send with an empty name logs
    // the real window name.
    if (found == nullptr) return make_error("no window of this class and name", win_error::kFileNotFound);
    found->second->push_back(message);
    table_.sent_.push_back(FakeWindowTable::Sent{found->first.first, found->first.second, message});
    return {};
}

}  // namespace brindle
