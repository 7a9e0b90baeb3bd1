/* How the Linux helper is started and where its device lives. Both ends take these from here.
 *
 * RUN_ROOT is a root-owned folder that everyone may enter. Below it, "devices" (root only)
 * holds the device of the helper that the service manager starts, and "users/UID" holds the
 * device of a helper that was started for the user UID after that user authenticated: that
 * folder belongs to the user and nobody else may enter it. */
#ifndef VANTOREL_SHARED_KVOLINUXHELPER_H
#define VANTOREL_SHARED_KVOLINUXHELPER_H

#define KVO_LINUX_RUN_ROOT "/run/vantorel"
#define KVO_LINUX_DEVICE_FOLDER "devices"
#define KVO_LINUX_USER_FOLDERS "users"

/* The helper's option that starts it for the user whom pkexec names in KVO_LINUX_ASKING_UID. */
#define KVO_LINUX_FOR_USER_OPTION "--for-user"
#define KVO_LINUX_ASKING_UID "PKEXEC_UID"

/* What the helper writes on its ready descriptor once its device accepts clients. Anything else
 * it writes there is the one line that says why it could not set the device up. */
#define KVO_LINUX_READY 'R'

#endif
