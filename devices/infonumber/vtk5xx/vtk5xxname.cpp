#include "devices/infonumber/vtk5xx/vtk5xxname.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "core/textcodec.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/vtk5xx/vtk5xxblockread.h"
#include "devices/infonumber/vtk5xx/vtk5xxroles.h"

namespace {

const QString kEdit = QStringLiteral("EdtKdName");

void SwapPairs(QByteArray& bytes) {
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

QString Vtk5xxNameFromBlock(const QByteArray& block) {
  QByteArray bytes = block;
  SwapPairs(bytes);
  // The zero fill is no part of the name.
  const qsizetype end = bytes.indexOf('\0');
  return DecodeWindows1252(end < 0 ? bytes : bytes.left(end));
}

QByteArray Vtk5xxNameToBlock(const QString& name, int size, QChar* bad) {
  for (const QChar c : name)
    if (!FitsWindows1252(QString(c))) {
      if (bad) *bad = c;
      return {};
    }
  QByteArray bytes = EncodeWindows1252(name).left(size);
  bytes.append(QByteArray(size - bytes.size(), '\0'));
  SwapPairs(bytes);
  return bytes;
}

TVtk5xxName::TVtk5xxName(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  m_read = new TVtk5xxBlockRead(form, QLatin1String(vtk5xxrole::NameBlock), this);
  m_read->Ended = [this](bool ok) { readEnded(ok); };
  if (auto* b = qobject_cast<QAbstractButton*>(m_form.Control(QStringLiteral("BtnKDNameRead"))))
    connect(b, &QAbstractButton::clicked, this, &TVtk5xxName::BtnKDNameReadClick);
}

bool TVtk5xxName::Running() const { return m_read->Running(); }

void TVtk5xxName::BtnKDNameReadClick() {
  TInfoWindowCore& core = m_form.Core();
  if (!core.ProtocolReady() || !core.BeginJob(infojob::DeviceName, TInfoAction::Read)) return;
  m_form.EnableControl(QStringLiteral("BtnKDNameWrite"), false);
  if (auto* edit = qobject_cast<QLineEdit*>(m_form.Control(kEdit))) edit->clear();
  if (!m_read->Start(Vtk5xxNameBlock, ReadDelayMs)) core.EndJob(infojob::DeviceName, false);
}

void TVtk5xxName::readEnded(bool ok) {
  if (m_form.Core().Closing()) return;
  if (ok)
    if (auto* edit = qobject_cast<QLineEdit*>(m_form.Control(kEdit)))
      edit->setText(Vtk5xxNameFromBlock(m_read->Transfer().Collected()));
  m_form.Core().EndJob(infojob::DeviceName, ok);
  emit ReadFinished(ok);
}
