// Progress dialogs: small windows that show what a long job on the main
// thread is doing: a title, an information line, a progress bar, optionally
// an estimate of the remaining time and an "Abort" button. UProgressDialog
// shows one bar; UMultiStepProgressDialog adds a step line and a second bar
// ("stepprogress" counts the finished steps, "progress" the position inside
// the current step).
//
// The dialog is not run modally: the job opens it, feeds it numbers and
// texts and closes it. Every new position and text lets the controller
// service pending events, so the dialog redraws and its button reacts while
// the job's loop runs. The job learns of a cancel through an int32 cancel
// word that it owns (it must outlive the dialog) and the dialog sets; the
// word is written atomically, so a job may poll it on another thread.
//
// The values live in a controller of their own (UProcessDialogController), so
// that the GUI templates "UProgressDialog" and "UMultiStepProgressDialog" lay
// the dialog out by value name; without a template the built-in layout is
// used.
#pragma once

#include "base/fstring.h"
#include "gui/app/umodaldialog.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class UControl;
class UProgressDialog;

class UProcessDialogController : public UValueContainer {
    FCLASS(UProcessDialogController, UValueContainer)

public:
    enum Tag : int32 {
        kTitleTag = 200,
        kInfoTag = 201,
        kTimeTag = 202,
        kProgressTag = 203,
        kStepProgressTag = 204,
        kStepTag = 205,
        kAbortTag = 206,
    };

    // "title", "info", "time", "abort", "progress" (0..1), "step",
    // "stepprogress" (0..1); no dialog yet.
    UProcessDialogController();
    ~UProcessDialogController() override;
    UProcessDialogController(const UProcessDialogController&) = delete;
    UProcessDialogController& operator=(const UProcessDialogController&) = delete;

    // To the dialog's handleMessage; 0 without a dialog.
    int32 notify(FMessage& message) override;
    // "canCancel": there is a dialog and it has a cancel flag.
    bool testCondition(const ConstString& condition) override;
    // The template's "progress", "stepprogress" and "abort" views go to the
    // dialog.
    UView* viewCreated(UView* view, FTagNode* element) override;

    void setDialog(UProgressDialog* newDialog) { dialog = newDialog; }
    UProgressDialog* getDialog() const { return dialog; }

private:
    UProgressDialog* dialog = nullptr;
};

class UProgressDialog : public UModalDialog {
    FCLASS(UProgressDialog, UModalDialog)

public:
    // The dialog style word (the bars get it too).
    enum Style : int32 {
        kBarBorder = 0x1,
        kNoPercentText = 0x2,
        kIndeterminate = 0x4,
        kShowRemainingTime = 0x10,
    };
    // The window style without a template: title, frame and 0x40000, no
    // close button.
    static constexpr uint32 kDefaultWindowStyle = 0x400c0;
    static constexpr uint32 kNoEstimate = 0xFFFFFFFF;

    // A null title is "Progress". A given cancel flag is set to 0 and gives
    // the dialog an "Abort" button. Hidden until open.
    UProgressDialog(const char16* title, int32* cancelFlag, int32 style);
    // Releases the controller.
    ~UProgressDialog() override;
    UProgressDialog(const UProgressDialog&) = delete;
    UProgressDialog& operator=(const UProgressDialog&) = delete;

    // The abort value ("abort", tag 206) cancels when there is a cancel
    // flag; other changes go on as the modal dialog's.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A copy with every field (the controller shared, with a reference).
    CmObject* clone() const override;
    // Opens and shows the dialog (activated) unless it is open, then
    // services pending events once. True.
    bool open() override;
    // Straight to the view hierarchy.
    bool onMouseDown(const Point& where) override;
    bool onMouseUp(const Point& where) override;
    // With a cancel flag: Esc with any modifiers, or "." with exactly
    // Command, cancels. Every key is handled.
    bool onKeyDown(const UKeyCode& key) override;
    // The user cannot close it; only the job does (closeWindow).
    bool canClose() override { return false; }
    void closeWindow() override;

    virtual void setStepProgressBar(UControl*) {}
    // The estimate for the normalised position of "progress".
    virtual void updateProgress();

    void setProgressMin(int32 value);
    void setProgressMax(int32 value);
    // Then updateProgress.
    void setProgress(int32 value);
    void setStepMin(int32 value);
    void setStepMax(int32 value);
    // Then updateProgress.
    void setStep(int32 value);
    // "stepprogress"'s value; 0 without it.
    int32 getStep();
    // The texts of "info" and "step", then pending events are serviced.
    void setInfoText(const char16* text);
    void setStepText(const char16* text);
    // Makes the "Abort" button available when the dialog had no flag; the
    // flag is stored in every case.
    void setCancelFlag(int32* flag);
    int32* getCancelFlag() const { return cancelFlag; }
    void setProgressBar(UControl* control);
    void setAbortButton(UControl* control);
    void setBarStyle(int32 barStyle);
    UControl* getProgressBar() const { return progressBar; }
    UControl* getAbortButton() const { return abortButton; }
    UProcessDialogController* getController() const { return controller; }
    int32 getDialogStyle() const { return dialogStyle; }
    int32 isCanceled() const { return canceled; }
    uint32 getLastEstimate() const { return lastEstimate; }

    // The window style of the template "UProgressDialog", else 0x400c0.
    static uint32 getDialogWindowStyle();
    // Computes the estimate for the fraction and shows a new text in "time".
    void updateRemainingTime(float fraction);

    // The estimate of the remaining time for the fraction p of the job at
    // the time now (milliseconds, wrapping), the job's start time and the
    // last estimate shown: p = 0 restarts the clock; the rounded estimate
    // is coarsened to 10 s or 5 s while p is small; it is shown when it
    // falls, or when it rises by more than max(5, remaining / 100) s. True
    // with the text when one is to be shown.
    static bool estimateRemainingTime(float p, uint32 now, uint32& startTime, uint32& lastEstimate,
                                      String& text);

protected:
    // For the multi-step dialog: the frame, the title ("Progress"
    // translated when null), the cancel flag; no views.
    UProgressDialog(const URect& frame, const char16* title, int32* cancelFlag, int32 style);
    // The template, else false.
    bool buildFromTemplate(const char* name);
    void cancel();
    void addAbortButton();
    UValue* valueOf(int32 tag);
    int32 margin();
    // The built-in layout's info line, bar and (with kShowRemainingTime) time line.
    void addInfoBarAndTime(int32 style);

    UProcessDialogController* controller = nullptr;
    UControl* progressBar = nullptr;
    UControl* abortButton = nullptr;
    uint32 startTime = 0;
    uint32 lastEstimate = kNoEstimate;
    int32* cancelFlag = nullptr;
    int32 canceled = 0;
    int32 dialogStyle = 0;

private:
    struct CopyTag {};
    UProgressDialog(const UProgressDialog& source, CopyTag);
    void setUp(int32* flag, int32 style);
};

class UMultiStepProgressDialog : public UProgressDialog {
    FCLASS(UMultiStepProgressDialog, UProgressDialog)

public:
    UMultiStepProgressDialog(const char16* title, int32* cancelFlag, int32 style);

    void setStepProgressBar(UControl* control) override;
    // (normalised position of the bar's value + "stepprogress") / its
    // maximum (0 counts as 1); nothing without "stepprogress".
    void updateProgress() override;
    UControl* getStepProgressBar() const { return stepProgressBar; }

private:
    UControl* stepProgressBar = nullptr;
};

}  // namespace Kestrovan
