// Turns structured exceptions (processor faults) into standard exceptions on the threads that ask for it,
// and shows the one generic error box. Used only through its static functions.
#pragma once

#include "profile/TrelixApi.h"

class TRELIX_API ExceptionHandler {
public:
    ExceptionHandler();
    ExceptionHandler(const ExceptionHandler& other);
    ExceptionHandler& operator=(const ExceptionHandler& other);
    virtual ~ExceptionHandler() = 0;

    // From now on a structured exception on the calling thread throws a std::runtime_error whose text is
    // "!SE Exception: " followed by "Access Violation" or the code as 0x%08X. The thread's previous
    // translator is dropped.
    static void ActivateExceptionHandler();
    // The generic error box from Trelix's own strings, owned by the host's main window.
    static void HandleException();
};
