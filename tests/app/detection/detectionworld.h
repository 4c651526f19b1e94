// A running program with detection modules registered from the stubs, and
// the test's side of a stub that documents have loaded.
#pragma once

#include "tests/support/imagedoctestsupport.h"

#include "platform/ui/bandprogressctrl.h"
#include "platform/ui/cmdui.h"
#include "platform/db/database.h"
#include "platform/ui/menubuild.h"
#include "app/commandids.h"
#include "app/moduleinstallcommand.h"
#include "app/registry/moduleregistry.h"

#include <QMenu>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace fs = std::filesystem;

inline fs::path Stub(const char* name) { return fs::path(ORVANE_STUB_DIR) / (std::string(name) + ".so"); }

// The test's side of a stub that documents have loaded.
class StubControl {
public:
    explicit StubControl(const fs::path& file) : m_handle(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~StubControl()
    {
        if (m_handle) dlclose(m_handle);
    }
    StubControl(const StubControl&) = delete;
    StubControl& operator=(const StubControl&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    int Calls(const char* call) const { return Fn<int (*)(const char*)>("Stub_Calls")(call); }
    void SetFaces(std::vector<CRect> faces) const
    {
        Fn<void (*)(const CRect*, int)>("Stub_SetFaces")(faces.data(), static_cast<int>(faces.size()));
    }
    void Hold(bool hold) const { Fn<void (*)(int)>("Stub_Hold")(hold); }

private:
    template <typename F>
    F Fn(const char* name) const
    {
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }
    void* m_handle;
};

inline bool Enabled(CDemoDoc* doc, unsigned id)
{
    CCmdUI ui(id);
    return doc->OnUpdateCmdUI(ui) && ui.m_bEnabled;
}

inline bool Checked(CDemoDoc* doc, unsigned id)
{
    CCmdUI ui(id);
    return doc->OnUpdateCmdUI(ui) && ui.m_nCheck != 0;
}

inline QMenu* SubMenu(QMenu* menu, const char* title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == QString::fromUtf8(title)) return action->menu();
    return nullptr;
}

class DetectionWorld : public ImageDocWorld {
public:
    // Registers the files in this order, each a copy of the stub named beside
    // it (none: the file is not there), and starts the program again so that
    // the menus read them.
    void Register(const std::vector<std::pair<std::string, std::string>>& modules)
    {
        run.reset();
        CDatabase db;
        EXPECT_TRUE(db.Open(ModuleRegistryPath(), ModuleRegistrySchema()));
        for (const auto& [file, stub] : modules) {
            if (!stub.empty()) fs::copy_file(Stub(stub.c_str()), File(file), fs::copy_options::overwrite_existing);
            EXPECT_TRUE(db.Execute("INSERT INTO detector VALUES ('t', ?, ?, '1.0')",
                                   {CString(file), CString("Module " + file)}));
        }
        db.Close();
        run = std::make_unique<ProgramRun>();
    }
    fs::path File(const std::string& name) const { return fs::path(Path(QString::fromStdString(name)).toStdString()); }
    CDemoDoc* Document() { return NewDocument(Gradient(120, 90)); }

    // Starts a detection and waits for its end on the user-interface thread.
    bool Detect(CDemoDoc* doc, int seconds = 10)
    {
        if (!Enabled(doc, ID_DETECT_FACE) || !doc->OnCmdMsg(ID_DETECT_FACE)) return false;
        return PumpUntil([doc] { return !doc->Detector().IsDetecting(); }, seconds) && (Pump(), true);
    }
    QMenu* ModuleChoiceMenu() const
    {
        QMenu* detect = SubMenu(run->app->ImageTemplate()->GetSharedMenu(), "人脸检测");
        return detect ? SubMenu(detect, "检测算法选择") : nullptr;
    }
};

