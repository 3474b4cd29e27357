#pragma once

// What follows a running conversion: told of every line before it is read and
// of every area counted or done, cheaply enough to run for each line. Only
// every so many lines does it hear of them, at a check it paces itself.
class PacedProgress {
public:
    virtual ~PacedProgress() = default;

    // Before each line a pass reads, once the pass has counted it.
    void beforeLine()
    {
        if (--linesLeft_ == 0)
            linesLeft_ = linesGiven_ = check(linesGiven_);
    }

    // How many lines may pass, all at once, before the next one reaches a
    // check; a pass that counts lines in bulk tells of them with passLines.
    int linesBeforeCheck() const { return linesLeft_ - 1; }
    void passLines(int lines) { linesLeft_ -= lines; }

    // Before a pass adds 1 to areasFound or to areasDone.
    virtual void beforeAreaFound() {}
    virtual void beforeAreaDone() {}

protected:
    // Called once `lines` lines have passed since the last check; returns how
    // many lines may pass before the next one, at least 1.
    virtual int check(int lines) = 0;

    // Lines that have passed since the last check, and a fresh count from
    // here for the next one.
    int linesSinceCheck() const { return linesGiven_ - linesLeft_; }
    void restartLineCount() { linesGiven_ = linesLeft_; }

private:
    int linesLeft_ = 1;
    int linesGiven_ = 1;
};

// The progress a pass is handed: the display that follows it.
class ProgressHook {
public:
    ProgressHook(PacedProgress& progress) : progress_(&progress) {}

    void beforeLine() { progress_->beforeLine(); }
    int linesBeforeCheck() const { return progress_->linesBeforeCheck(); }
    void passLines(int lines) { progress_->passLines(lines); }
    void beforeAreaFound() { progress_->beforeAreaFound(); }
    void beforeAreaDone() { progress_->beforeAreaDone(); }

private:
    PacedProgress* progress_;
};
