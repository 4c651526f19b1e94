/*
 * Builds the image-combination dialog: four rows, one per output channel, each pairing a source
 * document list with the channel taken from that source, plus a colour-space list. Every source
 * list is filled from the documents given at construction, with the alpha row filled under its own
 * flag. ReadControls turns each selection back into a document from that same list.
 */
#include "app/dialogs/combinedlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

CCombineDlg::CCombineDlg(ImageDocList docs, QWidget* parent) : CImageDlg("图像组合", parent), m_docs(std::move(docs))
{
    static const char* const kLabels[4] = {"Red / H /  Y /  X channel source:", "Green / S / U /  I /  Y channel source:",
                                           "Blue / L /  V / Q /  Z channel source:", "Alpha channel source:"};
    auto* content = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_listSource[i] = MakeList({});
        FillDocumentList(m_listSource[i], m_docs, i == 3);
        m_listChannel[i] = MakeList({"gray", "red", "green", "blue"});
        content->addWidget(new QLabel(kLabels[i], this), i, 0);
        content->addWidget(m_listSource[i], i, 1);
        content->addWidget(m_listChannel[i], i, 2);
    }
    m_listColorSpace = MakeList({"RGB", "HSL", "YUV", "YIQ", "XYZ"});
    content->addWidget(new QLabel("Color Space", this), 4, 0);
    content->addWidget(m_listColorSpace, 4, 1);
    content->setColumnStretch(1, 1);
    SetContent(content);
}

void CCombineDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    for (int i = 0; i < 4; ++i) {
        // Each source starts at its first document, or none when its list is empty, while the
        // channels and the colour space start from the members.
        m_listSource[i]->setCurrentIndex(m_listSource[i]->count() > 0 ? 0 : -1);
        m_listChannel[i]->setCurrentIndex(m_nChannel[i]);
    }
    m_listColorSpace->setCurrentIndex(m_nColorSpace);
}

void CCombineDlg::ReadControls()
{
    for (int i = 0; i < 4; ++i) {
        m_pSource[i] = SelectedDocument(m_listSource[i], m_docs);
        m_nChannel[i] = m_listChannel[i]->currentIndex();
    }
    m_nColorSpace = m_listColorSpace->currentIndex();
}
