// An image command of the image document as one row of a table: the kit call
// it makes, the parameter dialog it opens first, whether it takes an undo
// step, whether it runs as a job or on the UI thread, when it is enabled,
// and the new windows it makes. CDemoDoc::RunOperation carries out every row
// the same way: ask, undo step, run (on a copy of the picture when it is a
// job), then take the result, time it and refresh.
#pragma once

#include "platform/base/cstring.h"

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CDemoDoc;
class CFaceImage;
struct SelectionOutline;

// The command's parameters p0..p4 (dialog values; reals travel as value x 1000).
using OpParams = std::array<int, 5>;

// A picture for a new window and its title: "%d" takes the window number,
// a "%s" after it this document's title.
struct NewPicture {
    std::unique_ptr<CFaceImage> picture;
    CString title;
};

// One run of an operation: what its dialog chose and what it makes.
struct OpRun {
    OpParams params{};
    // Pictures of other documents that the dialog chose (copies, so a job may read them).
    std::vector<std::shared_ptr<const CFaceImage>> sources;
    // What a dialog chose beyond p0..p4, typed by the row that asks.
    std::any extra;
    std::vector<NewPicture> windows;
};

enum class OpThread { Worker, Ui };
// New windows: each takes the counter's value and increments it, or the
// counter is incremented once and all of them share the new value.
enum class OpNumbering { EachTakesNext, SharedNew };

struct ImageOperation {
    unsigned id;
    // The kit call: on a copy of the picture (Worker) or on the picture itself (Ui).
    std::function<void(CFaceImage& picture, OpRun& run)> run;
    // The parameter dialog, preset from the document; false cancels. Null: none.
    std::function<bool(CDemoDoc& doc, OpRun& run)> ask = nullptr;
    OpThread thread = OpThread::Worker;
    bool undoStep = true;
    // False for commands that only make new windows: the picture stays.
    bool changesPicture = true;
    // The stopwatch times the run, and pane 2 shows it.
    bool timed = true;
    OpNumbering numbering = OpNumbering::EachTakesNext;
    // Enabled besides the rule (a picture, no job running). Null: the rule alone.
    std::function<bool(const CFaceImage& picture)> enable = nullptr;
    // Moves the select tool's outline with the pixels onto the changed
    // picture, which still has a selection. Null: the pixels stay in place.
    std::function<void(SelectionOutline& outline, const CFaceImage& picture, const OpRun& run)> moveOutline = nullptr;
    // The pixels move (turns, flips, crops, resampling, warps), so faces found
    // on the picture are no longer where they were, even at the same size.
    // Any change of size counts so too, whatever the row says.
    bool movesPixels = false;
};

// Every image command that is a row; the document registers them all.
const std::vector<ImageOperation>& ImageOperations();
// The row of a command id; null when no row has it.
const ImageOperation* FindImageOperation(unsigned id);

// The decrease-colour-depth command's steps (p0 bits, p1 optimised palette,
// p2 error diffusion, p3 colours).
void DecreaseBppSteps(CFaceImage& picture, const OpParams& params);

// The groups of rows, one file each.
void AddPlainOperations(std::vector<ImageOperation>& rows);      // jobs without a dialog
void AddDialogOperations(std::vector<ImageOperation>& rows);     // jobs with a parameter dialog
void AddPictureOperations(std::vector<ImageOperation>& rows);    // in place on the UI thread
void AddNewPictureOperations(std::vector<ImageOperation>& rows); // new windows
void AddAlphaOperations(std::vector<ImageOperation>& rows);      // transparency and alpha channel
