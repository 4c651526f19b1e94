/*
 * Lists the image template's documents with their titles, fills a drop-down whose item data is
 * each entry's list index (-1 for "(None)"), and maps the selection back through that index.
 */
#include "app/dialogs/imagedoclist.h"

#include "platform/ui/doctemplate.h"

#include <QComboBox>

ImageDocList ListImageDocuments(const CDocTemplate& imageTemplate)
{
    ImageDocList list;
    for (CDocument* doc : imageTemplate.GetDocuments()) list.push_back({doc, doc->GetTitle()});
    return list;
}

void FillDocumentList(QComboBox* list, const ImageDocList& docs, bool withNone)
{
    if (withNone) list->addItem("(None)", -1);
    for (size_t i = 0; i < docs.size(); ++i)
        list->addItem(QString::fromUtf8(docs[i].title.GetString()), static_cast<int>(i));
}

CDocument* SelectedDocument(const QComboBox* list, const ImageDocList& docs)
{
    if (list->currentIndex() < 0) return nullptr;
    bool ok = false;
    const int entry = list->currentData().toInt(&ok);
    // Data that is not an int, the -1 of "(None)" or an index past the list all give null.
    if (!ok || entry < 0 || entry >= static_cast<int>(docs.size())) return nullptr;
    return docs[entry].doc.data();
}
