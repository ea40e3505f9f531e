#include "support/TempFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The framework's GUI parts (message manager, fonts, images) for every interface benchmark, under a
// temporary HOME: nothing a benchmark does reaches the real user's settings.
int main (int argc, char** argv)
{
    tarvel::test::TempFolder home;
    setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
