// Runs one update headless for the tests that kill the updater part-way:
//   updater_engine_runner PROGRAM-DIR BASE-ADDRESS PUBLIC-KEY [--kill-before-rename]
// It answers the question with Yes; with the flag it dies by SIGKILL the moment
// a file is complete beside its target, before the rename.
#include "updater/autoupdater.h"

#include "platform/base/appdir.h"

#include <csignal>
#include <cstring>

namespace {
class CYesOwner : public CUpdateOwner {
public:
    void SetFileText(const CString&) override {}
    void SetProgress(int, int, const CString&) override {}
    bool AskToUpdate() override { return true; }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return 2;
    SetAppDir(argv[1]);
    CYesOwner owner;
    CAutoUpdater engine;
    engine.SetOwner(&owner);
    engine.SetPublicKey(argv[3]);
    if (argc > 4 && std::strcmp(argv[4], "--kill-before-rename") == 0)
        engine.SetBeforeRenameHook([] { raise(SIGKILL); });
    return engine.CheckAndUpdate(argv[2]);
}
