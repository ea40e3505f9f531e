/*
 * Sets up Xlib once per process, with thread support and an error handler that prints each X error
 * instead of ending the process.
 */
#include "support/X11Setup.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace tarvel::test
{
namespace
{
int reportXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d (request %d) ignored\n", (int) event->error_code, (int) event->request_code);
    return 0;
}
} // namespace

void prepareX11ForThreads()
{
    // The static local runs the lambda only once, however often the function is called.
    static const bool prepared = []
    {
        XInitThreads();
        XSetErrorHandler (reportXError);
        return true;
    }();
    (void) prepared;
}
} // namespace tarvel::test
