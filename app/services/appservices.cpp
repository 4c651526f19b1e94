#include "app/services/appservices.h"

#include "platform/image/faceimage.h"

CAppServices::CAppServices(QObject* parent) : QObject(parent) {}

CAppServices::~CAppServices() = default;

void CAppServices::SetBusyBar(QObject* owner, std::function<void(unsigned)> show, std::function<void(unsigned)> hide)
{
    m_busyOwner = owner;
    m_showBusy = std::move(show);
    m_hideBusy = std::move(hide);
}

CJobEndNotice CAppServices::BusyWhile(unsigned id)
{
    if (!m_busyOwner) return {};
    m_showBusy(id);
    return m_jobs.AtEnd(m_busyOwner, [this, id] { m_hideBusy(id); });
}

void CAppServices::SetPictureWindowMaker(std::function<void(std::unique_ptr<CFaceImage>, const CString&)> maker)
{
    m_makePictureWindow = std::move(maker);
}

void CAppServices::ShowPictureWindow(std::unique_ptr<CFaceImage> picture, const CString& title)
{
    if (m_makePictureWindow) m_makePictureWindow(std::move(picture), title);
}
