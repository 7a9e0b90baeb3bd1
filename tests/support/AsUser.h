// Runs a piece of a test as another user: in a child that has become that user (and its group,
// with no supplementary groups), so the test itself keeps its own rights.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The uid no account of a usual machine uses for anything but unprivileged work.
constexpr uid_t kNobodyUid = 65534;

// body's result as the child's exit status (0 to 119); 120 when the child could not become
// the user, -1 when it did not end normally.
template <class Body>
int AsUser(uid_t uid, Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
            setresuid(uid, uid, uid) != 0)
            _exit(120);
        _exit(body());
    }
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
