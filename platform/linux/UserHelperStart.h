// Starting the helper for the user who runs the viewer, after that user authenticated: pkexec
// runs the helper as root with its per-user option (polkit asks for the password), and the
// helper answers on its standard output once its device serves this user.
#pragma once

#include <string>

namespace vlinux {

enum class UserHelperOutcome {
    Started,    // the helper serves this user now
    Dismissed,  // the authentication dialog was dismissed
    Refused,    // polkit did not authorise it
    NoAgent,    // no authentication agent runs in this session
    NoPolkit,   // pkexec cannot reach polkit: no system bus, or no polkit daemon on it
    NoPkexec,   // pkexec is not installed
    Failed,     // anything else; the reason says what
};

struct UserHelperStart {
    UserHelperOutcome Outcome = UserHelperOutcome::Failed;
    std::string Reason;  // a few words from pkexec or the helper, when it did not start
};

// How long the start waits for the person at the authentication dialog.
constexpr int kAuthenticationTimeoutMs = 300000;

// Whether pkexec is there to ask with.
bool CanAuthenticateToStartHelper();

// Runs pkexec HELPER --for-user and waits for its answer. The helper is left running on
// success (it stops when this user's connection to its device ends); nothing is left on failure.
UserHelperStart StartHelperForUser(const std::string& helperPath);

// The outcome of pkexec's exit status and its error text, when the helper never answered.
UserHelperStart PkexecOutcome(int exitStatus, const std::string& errorText);

}  // namespace vlinux
