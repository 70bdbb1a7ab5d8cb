#include "devices/infonumber/jnp121/jnp121window.h"

#include <QPushButton>

#include "core/langtexts.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121params.h"
#include "devices/infonumber/jnp121/jnp121statistics.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"

TfrmJNP121::TfrmJNP121(const TWindowContext& context, QWidget* parent)
    : TInfoNumberForm(InfoFamily(TInfoModel::JNP121), context, parent) {
  m_firmware = JnpFirmware(Offline() ? QStringLiteral("Sim") : context.Device()->Ident);
  FirmwareGen = m_firmware.FwGeneration;
  m_name = windowTitle();
  m_variantRole = Core().Config().RoleIndex(QLatin1String(inforole::Identity));
  // The variant is never compared: the user may change it on the safety page.
  Core().NoVariantCheck = true;

  auto done = std::move(Core().RoleDone);
  Core().RoleDone = [this, done](int role, TXChgBytes_CCom& buffer) {
    if (role == m_variantRole) return variantReply(buffer);
    if (done) done(role, buffer);
  };
  // A write's variant step: a window without a variant identifies it there, and only a variant goes on.
  auto passed = std::move(Core().GatePassed);
  Core().GatePassed = [this, passed](int job) {
    if (Variant == 0) {
      const QByteArray identity = Core().LastGateIdentity();
      const int value = identity.size() >= 2 ? quint8(identity[0]) << 8 | quint8(identity[1]) : 0;
      if (!identify(value)) {
        Writes().GateFailed(job, LangText(QStringLiteral("strcDifferentDevice"),
                                          QStringLiteral("Different device! Scan,please")));
        return;
      }
    }
    if (passed) passed(job);
  };
  // No access for a safety write that waited: the device may have dropped the change after its ten
  // minutes, so the page is read back and the user is told.
  Core().AccessRefused = [this](const QList<QPair<int, TInfoAction>>& waited) {
    if (!waited.contains(QPair<int, TInfoAction>(jnp121::SafetyJob, TInfoAction::Write))) return;
    if (auto* read = qobject_cast<QPushButton*>(Control(QStringLiteral("BtnFSRead")))) read->click();
    Message(jnp121::SafetyTimeoutText(Language == LangGerman));
  };
  m_params = new TJnpParamPages(*this);
  new TJnpStatistics(*this);  // a child of the window
  SetButtonsForAccessLevel(Online() ? OnlineButtons : OfflineButtons);
  if (Online()) Core().StartTransfer(m_variantRole, VariantReadDelayMs);
}

bool TfrmJNP121::identify(int value) {
  if (value < 1 || value > 3) {
    setWindowTitle(JnpVariantCaption(m_name, value));
    return false;
  }
  Variant = value;
  setWindowTitle(JnpVariantCaption(m_name, value));
  BuildVariantCaption();
  return true;
}

void TfrmJNP121::variantReply(const TXChgBytes_CCom& buffer) {
  SetButtonsForAccessLevel(OnlineButtons);
  // [len][hi][lo][crc]: the value of 3167.
  if (buffer.Reply.size() <= 3 || Variant != 0) return;
  identify(quint8(buffer.Reply[1]) << 8 | quint8(buffer.Reply[2]));
}
