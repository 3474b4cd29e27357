#include "conversion/reformat_beside.h"

#include <optional>
#include <system_error>

#include "conversion/pass_beside.h"
#include "conversion/reformat_pass.h"
#include "services/flow/error_code.h"

struct ReformatBeside::Run {
    Run(const ListingType& type, ReformatFiles files) : type(type), files(files) {}

    const ListingType& type;
    ReformatFiles files;
    std::optional<PassBeside> pass; // none where no thread could be had
};

ReformatBeside::ReformatBeside(const ListingType& type, TextFile& files, const ConversionFiles& opened)
    : files_(files), opened_(opened)
{
    // Any refusal here is met again, in its place, by the usual pass.
    std::optional<FileHandle> follower;
    try {
        follower = files.openForFollowing(opened.names.intermediate, opened.pass.output);
        if (!follower)
            return;
        run_ = std::make_unique<Run>(type, ReformatFiles{*follower, files.openForReplacing(opened.names.converted)});
    } catch (const Failure&) {
        if (follower)
            files.closeFile(*follower);
        return;
    }
    const ReformatFiles reformatFiles = run_->files;
    try {
        run_->pass.emplace(
            [&type, &files, reformatFiles](ConversionCounters& counters, ProgressHook progress) {
                convertIntermediateLines(type, counters, files.reader(reformatFiles.input),
                                         files.writer(reformatFiles.output), progress);
            },
            LinesCounted::asReadAndConverted, [&files, reformatFiles] { files.endFollowing(reformatFiles.input); });
    } catch (const std::system_error&) {
        // No thread to be had: finish converts on the caller's thread.
    }
}

ReformatBeside::~ReformatBeside()
{
    stop();
}

bool ReformatBeside::running() const
{
    return run_ != nullptr;
}

void ReformatBeside::stop()
{
    if (run_ && run_->pass)
        run_->pass->stop();
}

void ReformatBeside::finish(ConversionCounters& counters, ProgressHook progress, const BeforePlacing& beforePlacing)
{
    // The passes one after the other open the intermediate file by its name
    // here, and meet what that open meets (the file gone, say).
    files_.closeFile(files_.openForReading(opened_.names.intermediate));
    const ReformatFiles& opened = run_->files;
    if (run_->pass)
        run_->pass->replay(counters, progress);
    else
        convertIntermediateLines(run_->type, counters, files_.reader(opened.input), files_.writer(opened.output),
                                 progress);
    closeReformatFiles(files_, opened, opened_.names, counters, beforePlacing);
}
