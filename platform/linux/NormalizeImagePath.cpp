// Linux paths are complete as the system reports them: an absolute path names the file, and
// no other path form needs interpreting.
#include "platform/ProcessHelpers.h"

AnsiString NormalizeImagePath(const AnsiString& path) { return path; }
