/*
 * Saves the loaded source picture at full size: a save dialog proposes "processed" with png, then
 * ConvertInBands writes the file while the progress dialog's Cancel can stop it.
 */
#include "app/FullSizeSave.h"

#include "app/Toolkit.h"
#include "common/Messages.h"
#include "imagefile/ImageFormats.h"
#include "imagefile/ImageWriter.h"

namespace huecast::app {

void SaveFullSize(AppContext& context, const BandConvert& convert) {
    const Raster& picture = context.workspace.source;
    if (picture.empty())
        return context.toolkit->ShowMessage(msg::kNoImageToSave);
    const auto path = context.toolkit->SaveFileDialog({SaveImageFilter(), "png", "processed", ""});
    // No path means the dialog was dismissed, and nothing is written.
    if (!path)
        return;
    const std::unique_ptr<ProgressReporter> progress =
        context.toolkit->BeginProgress("Saving the image at full size...");
    try {
        // The callback passes on the dialog's answer, false once Cancel is pressed; exceptions
        // other than RunCancelled reach the caller.
        ConvertInBands(BandsOf(picture), convert, *path, ImageWriteOptions{},
                       [&progress](int done, int total) { return progress->Update(done, total); });
    } catch (const RunCancelled&) {
        // The user stopped it: nothing was written, there is nothing to say.
    }
}

}  // namespace huecast::app
