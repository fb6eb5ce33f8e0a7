#pragma once
// Window messages on POSIX systems: a listening window is a Unix-domain
// socket in the runtime folder, named after its class and window name; a
// sender connects, writes one 20-byte message and closes. Both ends accept
// only a peer running as the same user.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace brindle {

// The socket's file name for a window: digests of the class and of class
// and name, so any text makes a short, safe file name, and the windows of a
// class can be found by the first part.
std::string message_socket_name(std::u16string_view class_name, std::u16string_view window_name);
std::string message_socket_class_prefix(std::u16string_view class_name);

// Whether the process at the other end of the connected Unix socket `fd`
// runs as `uid`. False when the system cannot tell.
bool peer_is_user(int fd, uid_t uid);

}  // namespace brindle
