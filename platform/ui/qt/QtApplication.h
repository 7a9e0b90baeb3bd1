// Qt's application object with the Qt backend installed on it, for the program entry: made
// first, before any form, and kept until the program ends.
#pragma once

#include <memory>

class QApplication;
class TQtBackend;

class TQtApplication {
public:
    // Qt keeps argc by reference: it must outlive this object.
    TQtApplication(int& argc, char** argv);
    ~TQtApplication();

    TQtApplication(const TQtApplication&) = delete;
    TQtApplication& operator=(const TQtApplication&) = delete;

private:
    std::unique_ptr<QApplication> FQt;
    std::unique_ptr<TQtBackend> FBackend;
};
