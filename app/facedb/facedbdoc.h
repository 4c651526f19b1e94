// CFaceDBDoc: the document of the face database management window and of each
// browse window. The data lives in the database; the document hands faces
// from image documents to its window.
#pragma once

#include "platform/ui/document.h"

class CAppServices;
class CFaceImage;
class CView;

class CFaceDBDoc : public CDocument {
    Q_OBJECT
public:
    // Without services (a window made on its own) stored changes tell no one.
    // The database stores each change at once: there is nothing to save.
    explicit CFaceDBDoc(CAppServices* services = nullptr);

    bool OnNewDocument() override;

    // Starts a new person in the management window whose only picture is a
    // copy of face, resampled to 92 x 112; the caller keeps face.
    void AddFace(CFaceImage* face);

    // After a stored change: the recognition host reloads its samples.
    void NoteStoredChange();

public:
    // The program's services; null for a window made on its own.
    CAppServices* Services() const { return m_services; }

private:
    CAppServices* m_services;
};

// The stored change through the view's document.
void NoteStoredChange(const CView& view);
