/*
 * Lets the user pick destination and source documents, a mix operation, source offsets and an
 * alpha option, and shows a scaled preview of the mix. Choosing in any list or pressing Refresh
 * rebuilds the preview from the current control values without touching the members; data exchange
 * and ReadControls then store the offsets, the alpha flag, the chosen documents and the operation.
 * Documents are reached through the weak entries of the list, and their pictures through the
 * pictureOf callback.
 */
#include "app/dialogs/mixdlg.h"

#include "app/dialogs/dialognumbers.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/iconbutton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The operations in list order; each item stores its op value, so the list position need not match
// the value.
struct Operation {
    const char* name;
    long op;
};
constexpr Operation kOperations[] = {
    {"OpAdd", CFaceImage::OpAdd},     {"OpAnd", CFaceImage::OpAnd},         {"OpXor", CFaceImage::OpXor},
    {"OpOr", CFaceImage::OpOr},       {"OpScreen", CFaceImage::OpScreen},   {"OpMask", CFaceImage::OpMask},
    {"OpSrcCopy", CFaceImage::OpSrcCopy}, {"OpDstCopy", CFaceImage::OpDstCopy}, {"OpSub", CFaceImage::OpSub},
    {"OpSrcBlend", CFaceImage::OpSrcBlend},
};

} // namespace

CMixDlg::CMixDlg(ImageDocList docs, PictureOf pictureOf, QWidget* parent)
    : CImageDlg("Mix", parent), m_docs(std::move(docs)), m_pictureOf(std::move(pictureOf))
{
    m_listDst = MakeList({});
    m_listSrc = MakeList({});
    m_listOpType = MakeList({});
    m_labelPreview = new QLabel(this);
    m_labelPreview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_btnRefresh = MakeButton("Refresh Preview", 0);
    m_editXOffset = MakeEdit(50);
    m_editYOffset = MakeEdit(50);
    m_checkMixAlpha = new QCheckBox("Mix alpha channel", this);

    auto* lists = new QGridLayout;
    AddRow(lists, 0, "Dst :", m_listDst);
    AddRow(lists, 1, "Src :", m_listSrc);
    AddRow(lists, 2, "OpType :", m_listOpType);
    lists->setColumnStretch(1, 1);

    auto* options = new QGroupBox("Source options", this);
    auto* optionGrid = new QGridLayout(options);
    AddRow(optionGrid, 0, "X offset :", m_editXOffset);
    AddRow(optionGrid, 1, "Y offset :", m_editYOffset);
    optionGrid->addWidget(m_checkMixAlpha, 2, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addLayout(lists);
    left->addWidget(options);
    left->addWidget(m_btnRefresh, 0, Qt::AlignLeft);
    left->addStretch(1);

    // The preview keeps a 200 x 200 place so the dialog does not jump.
    auto* previewArea = new QWidget(this);
    previewArea->setFixedSize(kPreviewSide + 8, kPreviewSide + 8);
    auto* previewLayout = new QVBoxLayout(previewArea);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_labelPreview, 0, Qt::AlignCenter);

    auto* content = new QHBoxLayout;
    content->addLayout(left);
    content->addWidget(previewArea, 0, Qt::AlignTop);
    SetContent(content);

    // The item data is the op code that OpOfList reads back.
    for (const Operation& o : kOperations) m_listOpType->addItem(o.name, static_cast<qlonglong>(o.op));
    FillDocumentList(m_listSrc, m_docs, false);
    FillDocumentList(m_listDst, m_docs, false);

    connect(m_btnRefresh, &QPushButton::clicked, this, [this] { MakePreview(); });
    // activated is emitted only for the user's choices, so the selections set in OnInitDialog do
    // not trigger it; OnInitDialog makes the first preview itself.
    for (QComboBox* list : {m_listDst, m_listSrc, m_listOpType})
        connect(list, &QComboBox::activated, this, [this] { MakePreview(); });
}

// For example, 800 x 400 gives 200 / 800 = 0.25, 100 x 50 gives 1 with no enlarging, and a zero or
// negative size gives 1.
float CMixDlg::PreviewScale(int width, int height)
{
    const int longer = std::max(width, height);
    if (longer <= 0) return 1.0f;
    return std::min(1.0f, static_cast<float>(kPreviewSide) / static_cast<float>(longer));
}

void CMixDlg::OnInitDialog()
{
    // The scale, offsets and alpha flag are reset on each opening, whatever they held before.
    m_fScale = 1.0f;
    m_nXOffset = m_nYOffset = 0;
    m_bMixAlpha = 0;
    CImageDlg::OnInitDialog();
    // The source defaults to the first document; the destination to the second, or to the only one
    // when there is one, or to -1 when there are none.
    m_listSrc->setCurrentIndex(m_listSrc->count() > 0 ? 0 : -1);
    m_listDst->setCurrentIndex(m_listDst->count() > 1 ? 1 : m_listDst->count() - 1);
    // Index 1 of kOperations is OpAnd, the member's default and OpOfList's fallback.
    m_listOpType->setCurrentIndex(1);
    MakePreview();
}

void CMixDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editXOffset, m_nXOffset);
    DDX_Text(dx, m_editYOffset, m_nYOffset);
    DDX_Check(dx, m_checkMixAlpha, m_bMixAlpha);
}

void CMixDlg::ReadControls()
{
    ReadSelections();
}

void CMixDlg::ReadSelections()
{
    m_pSrc = SelectedDocument(m_listSrc, m_docs);
    m_pDst = SelectedDocument(m_listDst, m_docs);
    m_nOpType = OpOfList();
}

long CMixDlg::OpOfList() const
{
    // With no selection, the result falls back to OpAnd.
    return m_listOpType->currentIndex() >= 0 ? m_listOpType->currentData().toLongLong() : long(CFaceImage::OpAnd);
}

void CMixDlg::SetPreview(QImage image)
{
    m_preview = std::move(image);
    // A null image clears the label.
    m_labelPreview->setPixmap(m_preview.isNull() ? QPixmap() : QPixmap::fromImage(m_preview));
    m_labelPreview->adjustSize();
}

void CMixDlg::MakePreview()
{
    // The preview reads the controls; the members wait for OK.
    std::int32_t xOffset = m_nXOffset, yOffset = m_nYOffset;
    int mixAlpha = m_bMixAlpha;
    // Save reads the controls into the locals only; when Commit reports failure, the previous
    // preview stays.
    CDataExchange read(CDataExchange::Save);
    DDX_Text(read, m_editXOffset, xOffset);
    DDX_Text(read, m_editYOffset, yOffset);
    DDX_Check(read, m_checkMixAlpha, mixAlpha);
    if (!read.Commit()) return;
    // A closed document, one without a picture or one whose picture a worker
    // may be changing gives no preview.
    CDocument* srcDoc = SelectedDocument(m_listSrc, m_docs);
    CDocument* dstDoc = SelectedDocument(m_listDst, m_docs);
    CFaceImage* src = srcDoc && m_pictureOf ? m_pictureOf(srcDoc) : nullptr;
    CFaceImage* dst = dstDoc && m_pictureOf ? m_pictureOf(dstDoc) : nullptr;
    if (!src || !dst || !src->IsValid() || !dst->IsValid()) {
        SetPreview(QImage());
        return;
    }
    // The scale comes from the destination and applies to both pictures and to the offsets, so
    // they keep their proportions: a 1000 x 500 destination gives 0.2, a 400 x 400 source becomes
    // 80 x 80, and an offset of 50 becomes 10.
    m_fScale = PreviewScale(dst->GetWidth(), dst->GetHeight());
    auto scaled = [this](std::int32_t v) { return SaturateTrunc<long>(static_cast<long double>(v * m_fScale)); };
    // The resampled pictures are kept in m_imgSrcScaled and m_imgDstScaled; a failed resample
    // leaves no preview.
    if (!src->Resample(scaled(src->GetWidth()), scaled(src->GetHeight()), 1, &m_imgSrcScaled) ||
        !dst->Resample(scaled(dst->GetWidth()), scaled(dst->GetHeight()), 1, &m_imgDstScaled)) {
        SetPreview(QImage());
        return;
    }
    // The result starts from the scaled destination, then the source is laid over it with the
    // listed operation at the scaled offsets.
    CFaceImage mixed(m_imgDstScaled, true, true, true);
    mixed.Mix(m_imgSrcScaled, OpOfList(), scaled(xOffset), scaled(yOffset), mixAlpha != 0);
    // With alpha mixed, white is set as the transparent colour before the alpha is stripped.
    if (mixAlpha) {
        mixed.SetTransColor(RGBQUAD{255, 255, 255, 0});
        mixed.AlphaStrip();
    }
    SetPreview(ToQImage(mixed));
}
