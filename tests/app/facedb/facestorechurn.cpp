// Runs random changes on the face store of a program directory until it is
// killed: the child of the kill test. Prints "ready" once a change went
// through, so the test kills it while it works, not while it starts.
// Usage: facestore_churn <program directory> <seed>
#include "platform/base/appdir.h"
#include "tests/app/facedb/facedbfixture.h"
#include "app/facedb/facestore.h"

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    SetAppDir(argv[1]);
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[2])));
    const CString names[] = {"Ann", "O'Neil", "张三", "Tom", "tom2"};
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int seed = pick(1000) * 8;
    bool told = false;
    CFaceStore store;
    for (;;) {
        const CString& name = names[pick(5)];
        std::vector<CFaceImage> faces;
        for (int i = 0, n = 1 + pick(4); i < n; ++i) faces.push_back(FaceDBTest::MakeFace(seed++));
        FaceDBStatus status = FaceDBStatus::Failed;
        switch (pick(4)) {
        case 0: status = store.AddPerson(name, "added", FaceDBTest::Pointers(faces)); break;
        case 1: status = store.ModifyPerson(name, "modified", FaceDBTest::Pointers(faces)); break;
        case 2: status = store.DeletePerson(name); break;
        default: status = store.RenamePerson(name, names[pick(5)]); break;
        }
        if (!told && status == FaceDBStatus::Ok) {
            std::puts("ready");
            std::fflush(stdout);
            told = true;
        }
    }
}
