/*
 * Saves an image as a PNG file and returns that file.
 */
#include "support/SnapshotFile.h"

namespace tarvel::test
{
juce::File writeSnapshotFile (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return file;
    file.getParentDirectory().createDirectory();
    // FileOutputStream writes after any existing contents, so the old file is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (stream.openedOk())
        png.writeImageToStream (image, stream);
    return file;
}
} // namespace tarvel::test
