// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the machine's pressure claim in a child of its own, then runs a
// command beside it; the child dies with the command.
//
//   claim_holder listen|bind UID COMMAND [ARGUMENT...]
//
// listen: the child takes the claim with the tool's own code, as user UID,
// as another user's run would. bind: it binds the claim's name and never
// listens, a claim that takes no connection. The tests start it inside a
// network namespace, so the name is theirs alone.

#include "tarnwell/PressureClaim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kSetupFailed = 125;

[[noreturn]] void Die(const std::string& message)
{
    std::fprintf(stderr, "claim_holder: %s: %s\n", message.c_str(), std::strerror(errno));
    std::_Exit(kSetupFailed);
}

void BecomeUser(uid_t user)
{
    if (user == ::geteuid())
        return;
    // A user namespace whose groups are fixed refuses to drop them; the
    // user is what the claim's reader looks at.
    if (::setgroups(0, nullptr) != 0 && errno != EPERM)
        Die("setgroups");
    if (::setgid(static_cast<gid_t>(user)) != 0 || ::setuid(user) != 0)
        Die("becoming user " + std::to_string(user));
}

[[noreturn]] void Hold(bool listen, uid_t user, int ready, pid_t parent)
{
    BecomeUser(user);
    // Set after the change of user, which clears it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        Die("following the command's end");
    if (listen) {
        static const Tarnwell::PressureClaim claim(Tarnwell::PressureClaim::Clock::now());
        if (!claim.held()) {
            errno = claim.busy() ? EADDRINUSE : claim.error();
            Die("taking the claim");
        }
    } else if (Tarnwell::BindClaimName() < 0) {
        Die("binding the claim's name");
    }
    if (::write(ready, "r", 1) != 1)
        Die("saying the claim is held");
    for (;;)
        ::pause();
}

}

int main(int argc, char** argv)
{
    const bool listen = argc >= 4 && std::strcmp(argv[1], "listen") == 0;
    if (argc < 4 || (!listen && std::strcmp(argv[1], "bind") != 0)) {
        std::fprintf(stderr, "usage: claim_holder listen|bind UID COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const auto user = static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10));
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        Die("pipe");
    const pid_t parent = ::getpid();
    const pid_t holder = ::fork();
    if (holder < 0)
        Die("fork");
    if (holder == 0) {
        ::close(ready[0]);
        Hold(listen, user, ready[1], parent);
    }
    ::close(ready[1]);
    // End of file without the byte: the holder said why on standard error.
    char answer = 0;
    ssize_t count;
    do
        count = ::read(ready[0], &answer, 1);
    while (count < 0 && errno == EINTR);
    if (count != 1)
        return kSetupFailed;
    ::close(ready[0]);
    ::execvp(argv[3], argv + 3);
    Die(argv[3]);
}
