/*
 * Picks the real and imaginary source documents and the direction and options of a Fourier
 * transform. Both lists are filled from the same document list. OnOK copies the selections and the
 * check states into the public members only when at least one source is chosen.
 */
#include "app/dialogs/fftdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>

CFftDlg::CFftDlg(ImageDocList docs, QWidget* parent) : CImageDlg("FFT", parent), m_docs(std::move(docs))
{
    m_listReal = MakeList({});
    m_listImag = MakeList({});
    FillDocumentList(m_listReal, m_docs, true);
    FillDocumentList(m_listImag, m_docs, true);
    m_checkInverse = new QCheckBox("Inverse", this);
    m_checkMagnitude = new QCheckBox("Compute magnitude", this);
    m_checkForceFFT = new QCheckBox("Force FFT", this);
    auto* content = new QGridLayout;
    AddRow(content, 0, "Real", m_listReal);
    AddRow(content, 1, "Imaginary", m_listImag);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_checkInverse);
    checks->addWidget(m_checkMagnitude);
    checks->addWidget(m_checkForceFFT);
    content->addLayout(checks, 2, 0, 1, 2);
    content->setColumnStretch(1, 1);
    SetContent(content);
}

void CFftDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // Both lists start at index 0, and Force FFT is checked whatever m_bForceFFT holds.
    m_listReal->setCurrentIndex(0);
    m_listImag->setCurrentIndex(0);
    m_checkForceFFT->setChecked(true);
}

void CFftDlg::OnOK()
{
    CDocument* real = SelectedDocument(m_listReal, m_docs);
    CDocument* imag = SelectedDocument(m_listImag, m_docs);
    // Nothing to transform: the dialog stays open.
    if (!real && !imag) return;
    // One source may be null; the members are written only past the check above, so an empty
    // choice leaves them as preset.
    m_pReal = real;
    m_pImag = imag;
    // A checked Inverse gives -1 and an unchecked one gives 1.
    m_nDirection = m_checkInverse->isChecked() ? -1 : 1;
    m_bForceFFT = m_checkForceFFT->isChecked() ? 1 : 0;
    m_bMagnitude = m_checkMagnitude->isChecked() ? 1 : 0;
    // This calls accept directly, so no DoDataExchange pass runs for this dialog.
    accept();
}
