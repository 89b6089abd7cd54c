// Connections from other loopback addresses of this machine (127.0.0.2, ...), as further client
// machines would open them.
#pragma once

#include "platform/remote/Socket.h"

#include <arpa/inet.h>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform::testing {

// A connection from another loopback address of this machine, as a second client machine
// would open it.
inline TcpStream ConnectFrom(const char* source, int port) {
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
        throw ESocketError(String("cannot connect from ") + source);
    ::fcntl(socket.Fd(), F_SETFL, ::fcntl(socket.Fd(), F_GETFL, 0) | O_NONBLOCK);
    return TcpStream(std::move(socket));
}

} // namespace platform::testing
