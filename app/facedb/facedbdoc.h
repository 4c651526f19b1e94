// CFaceDBDoc: the document of the face database management window and of each
// browse window. The data lives in the database; the document hands faces
// from image documents to its window.
#pragma once

#include "platform/ui/document.h"

class CFaceImage;
class CMainFrame;

class CFaceDBDoc : public CDocument {
    Q_OBJECT
public:
    CFaceDBDoc() = default;
    ~CFaceDBDoc() override;

    bool OnNewDocument() override;

    // Starts a new person in the management window whose only picture is a
    // copy of face, resampled to 92 x 112; the caller keeps face.
    void AddFace(CFaceImage* face);
};

// The main frame, when the program runs one (not in tests).
CMainFrame* FaceDBMainFrame();
// After a stored change: the recognition host reloads its samples.
void SetFaceDBChanged();
