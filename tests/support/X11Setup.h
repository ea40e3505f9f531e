#pragma once

namespace tarvel::test
{
// Makes Xlib safe for the framework's threads and keeps harmless X errors (an atom the virtual
// display lacks) from ending the process. Call before the framework opens the display. The X11
// headers stay inside X11Setup.cpp: their macros clash with framework names.
void prepareX11ForThreads();
} // namespace tarvel::test
