// Dialog templates of the questions a running inversion asks: IterDiaBox, RmsDiaBox and NewRmsDiaBox.
#include "resources/settingstemplates.h"
#include "settings/questions.h"

namespace {

using namespace settingstemplates;

// The number box comes first in the array and so first for Tab. An answer of 0 is a valid one with
// a meaning of its own, as the text says, so it must not be treated like an empty box.
const ControlTemplate kIter[] = {
    {ControlKind::edit, kIterNumber, "", 180, 48, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The maximum number of iterations is reached.", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "Enter the number of additional iterations;", 10, 20, 230, 10},
    {ControlKind::statictext, -1, "0 stops the inversion here.", 10, 30, 230, 10},
    {ControlKind::statictext, -1, "&Additional iterations :", 10, 50, 168, 10},
    ok(70), cancel(70),
};

// present(32) supplies the heading, and kRmsPresentLine, 10 units below it, has room for the
// present limit.
const ControlTemplate kRms[] = {
    {ControlKind::edit, kRmsNewLimit, "", 180, 62, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The RMS error changes less than the convergence", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "limit from one iteration to the next.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, kRmsPresentLine, "", 20, 42, 220, 10},
    {ControlKind::statictext, -1, "&New limit (0.1 to 20 percent) :", 10, 64, 168, 10},
    ok(84), cancel(84),
};

// There is no present() here, so the text put into kNewRmsPresent has to say by itself what its
// value is.
const ControlTemplate kNewRms[] = {
    {ControlKind::edit, kNewRmsLimit, "", 180, 52, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The RMS error has fallen below the RMS error", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "convergence limit.", 10, 18, 230, 10},
    {ControlKind::statictext, kNewRmsPresent, "", 10, 32, 230, 10},
    {ControlKind::statictext, -1, "&RMS error limit (0.1 to 30 percent) :", 10, 54, 168, 10},
    ok(74), cancel(74),
};

// The names are shared constants, so the code that opens a question and this table use the same
// spelling.
const DialogTemplate kTemplates[] = {
    make(kIterDiaBox, "Enter Additional Iterations", kIter),
    make(kRmsDiaBox, "New convergence limit for change in RMS error", kRms),
    make(kNewRmsDiaBox, "New RMS error convergence limit", kNewRms),
};

}  // namespace

// The addresses passed on are those of the constant table, which lasts for the whole run.
void registerquestiontemplates() {
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
