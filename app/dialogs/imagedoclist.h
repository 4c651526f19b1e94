// The image documents that the combine, FFT and mix dialogs list: in the
// order of creation, with their titles. Entries hold the document weakly, so a
// document that closes while a dialog is open reads back as none.
#pragma once

#include "platform/base/cstring.h"
#include "platform/ui/document.h"

#include <QPointer>

#include <functional>
#include <vector>

class CDocTemplate;
class CFaceImage;
class QComboBox;

struct ImageDocEntry {
    QPointer<CDocument> doc;
    CString title;
};
using ImageDocList = std::vector<ImageDocEntry>;

// The documents of the image template, as the template holds them.
ImageDocList ListImageDocuments(const CDocTemplate& imageTemplate);

// The picture of a listed document for a preview, which only reads it
// (resampling it into a picture of its own); null when the document has no
// picture or a worker may be changing it.
using PictureOf = std::function<CFaceImage*(CDocument* doc)>;

// Fills a drop-down list with the titles, after a "(None)" entry when asked.
void FillDocumentList(QComboBox* list, const ImageDocList& docs, bool withNone);
// The document of the list's selection; null for "(None)", no selection or a
// document that has closed since.
CDocument* SelectedDocument(const QComboBox* list, const ImageDocList& docs);
