/*
 * Judges the device's access byte in three steps that build on one another: a verdict, a text
 * naming the holder, and a question to the user. CheckComAccess takes its verdict from
 * ComAccessVerdict and opens a box only when that is Ask. AccessStatusText stands apart and has no
 * part in the decision.
 */
#include "devices/infonumber/core/comaccess.h"

#include "core/prompt.h"

TComAccessVerdict ComAccessVerdict(quint8 comAccess, bool netMode) {
  if (comAccess == 0) return TComAccessVerdict::Go;
  // The whole byte is compared, so state 8 alone is not enough: 0x81 in network mode and 0x83 in
  // either mode both give Ask.
  if (comAccess == 0x81 && !netMode) return TComAccessVerdict::Go;
  if (comAccess == 0x82 && netMode) return TComAccessVerdict::Go;
  return TComAccessVerdict::Ask;
}

QString AccessStatusText(quint8 comAccess, TAccessTextForm form) {
  if (comAccess == 0) return QStringLiteral("COM-Access is possible");
  // 0x81 splits into state 8 and client 1, which gives "Write-Access activated from PC-Opto!" in
  // the hinted form.
  const int state = comAccess >> 4, client = comAccess & 0x0F;
  QString text;
  switch (state) {
    case 2: text = QStringLiteral("Access was requested "); break;
    case 5: text = QStringLiteral("Device in manual operation mode "); break;
    case 8: text = QStringLiteral("Write-Access activated "); break;
    case 13: text = QStringLiteral("Internal-Access activated "); break;
    default: text = QStringLiteral("Unknown status: ") + QString::number(state); break;
  }
  switch (client) {
    case 1: text += QStringLiteral("from PC-Opto"); break;
    case 2: text += QStringLiteral("from PC-Web"); break;
    case 3: text += QStringLiteral("from DPN"); break;
    case 4: text += QStringLiteral("from Busmodul"); break;
    default: text += QStringLiteral("from unknown client: ") + QString::number(client); break;
  }
  if (form == TAccessTextForm::Plain) return text;
  text += QLatin1Char('!');
  if (state == 5) text += QStringLiteral("\r\nPlease deactivate manual operation mode.");
  return text;
}

bool CheckComAccess(quint8 comAccess, bool netMode) {
  if (ComAccessVerdict(comAccess, netMode) == TComAccessVerdict::Go) return true;
  // Anything but OK counts as a refusal.
  return Prompt().MessageBox(PromptIcon::Information, QStringLiteral("Information"),
                             QStringLiteral("COM-Access belegt! Trotzdem weitermachen?"), PbOk | PbCancel) == PbOk;
}
