#include "CfgProgram.h"

#include <optional>

#include "CfgCheck.h"
#include "CfgCollision.h"
#include "CfgCommandLine.h"
#include "CfgAddress.h"
#include "CfgEncodingNotes.h"
#include "CfgNames.h"
#include "CfgReport.h"
#include "CfgStatus.h"
#include "CfgRewrite.h"
#include "CfgText.h"
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/file_io.h"
#include "settings/PPPServiceSettings.h"
#include "settings/RegisterKeys.h"

namespace {

const int kDone = 0;
const int kRefused = 1;
const int kUsage = 2;

// A refusal or failure: the message goes to standard error, the status is 1.
class ERefusal : public Exception {
 public:
  using Exception::Exception;
};

void Refuse(const String& Message) {
  if (!Message.empty()) throw ERefusal(Message);
}

// Remembers how the service manager answered, so that an empty result can be explained.
class TAnswerRecorder : public TServiceControlManager {
 public:
  explicit TAnswerRecorder(const TServiceControlManager& Next) : FNext(Next) {}
  platform::TServiceQueryResult QueryBinaryPath(const String& AServiceName) const override {
    platform::TServiceQueryResult r = FNext.QueryBinaryPath(AServiceName);
    Status = r.Status;
    return r;
  }
  mutable platform::TServiceQueryStatus Status = platform::TServiceQueryStatus::Unavailable;

 private:
  const TServiceControlManager& FNext;
};

String InstalledServiceFile(const TServiceControlManager& Manager) {
  TAnswerRecorder recorder(Manager);
  const String file = TPPPServiceSettings().GetPPPServiceConfigFileName(recorder);
  if (!file.empty()) return file;
  const String service = service_identity::kServiceName;
  switch (recorder.Status) {
    case platform::TServiceQueryStatus::AccessDenied:
      throw ERefusal(u"Нет прав на запрос сведений о службе " + service +
                     u" у диспетчера служб; укажите файл настроек: --file ПУТЬ");
    case platform::TServiceQueryStatus::NotInstalled:
      throw ERefusal(u"Установленная служба " + service + u" не найдена; укажите файл настроек: --file ПУТЬ");
    default:
      throw ERefusal(u"Диспетчер служб недоступен, установленная служба " + service +
                     u" не найдена; укажите файл настроек: --file ПУТЬ");
  }
}

bool SameSettings(const TPPPServiceSettings& a, const TPPPServiceSettings& b) {
  return a.Devices() == b.Devices() && a.Log() == b.Log() && a.LogFile() == b.LogFile() &&
         a.AddFirewallRule() == b.AddFirewallRule() && a.LogMaxSizeMB() == b.LogMaxSizeMB() &&
         a.LogMaxFiles() == b.LogMaxFiles();
}

class TProgram {
 public:
  TProgram(const TCfgCommandLine& CommandLine, TCfgOutput& Output, const TServiceControlManager& Manager)
      : cl(CommandLine), out(Output), manager(Manager) {}

  int Run() {
    if (cl.Command == u"where") {
      out.Out(InstalledServiceFile(manager) + u"\n");
      return kDone;
    }
    if (cl.Command == u"status") return RunStatus(cl.Json, out, manager);
    CheckArguments();
    Load();
    if (cl.Command == u"list") {
      TellEncoding();
      out.Out(cl.Json ? ListJson(settings) : ListText(file, settings));
      return kDone;
    }
    if (cl.Command == u"check") {
      const TCheckReport report = CheckFile(oldBytes, record, settings);
      out.Out(report.Text);
      return report.Clean ? kDone : kRefused;
    }
    return Change();
  }

 private:
  int32_t Number(const char16_t* Option, int32_t Default) const {
    const auto it = cl.Numbers.find(Option);
    return it == cl.Numbers.end() ? Default : it->second;
  }
  String Text(const char16_t* Option, const char16_t* Default) const {
    const auto it = cl.Texts.find(Option);
    return it == cl.Texts.end() ? String(Default) : it->second;
  }

  // The numbers given must fit the file; texts are checked once the encoding is
  // known. Any register the file holds can be removed, whatever its number.
  void CheckArguments() const {
    if (cl.Has(u"--com") && cl.Command != u"remove") Refuse(CheckComNumber(Number(u"--com", 0)));
    for (const char16_t* option : {u"--tcp-port", u"--tcp-port-kkt", u"--socks-port", u"--start-port"})
      if (cl.Has(option)) Refuse(CheckPort(option, Number(option, 0)));
  }

  void Load() {
    file = cl.File ? *cl.File : InstalledServiceFile(manager);
    try {
      exists = platform::ReadWholeFile(file, oldBytes);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
    // A mistyped name must not become a new, empty settings file.
    if (!exists && cl.File && !cl.Create)
      throw ERefusal(u"Файл настроек не найден: " + file + u"; чтобы создать новый файл, укажите --create");
    try {
      settings.ReadFromFile(file, &record);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
  }

  // What the service will read other than it was most likely saved.
  void TellEncoding() {
    for (const String& note : EncodingNotes(oldBytes).Notes) out.Err(u"Предупреждение: " + note + u"\n");
  }

  // Takes out every section of the file for register number Com: the register
  // the service reads and the sections it skips. Returns what it says of them.
  String RemoveRegister(int32_t Com, std::vector<String>& Removed) {
    String said;
    bool inList = false;
    for (const TReadRecord::TVerdict& v : record.Verdicts()) {
      int32_t number = 0;
      if (v.Accepted && v.Device.ComNumber == Com) {
        inList = true;
        said += u"Удалено: COM" + IntToString(Com) + u"\n";
      } else if (!v.Accepted && !IsSettingsSection(v.Section) && RegisterNumberOf(v.Section, number) && number == Com) {
        said +=
            u"Удалена секция [" + v.Section + u"], которую служба пропускала (" + SkipText(v.Section, v.Skip) + u")\n";
      } else {
        continue;
      }
      Removed.push_back(v.Section);
    }
    if (Removed.empty()) throw ERefusal(RegisterNotFound(Com, settings.Devices()));
    if (inList) settings.Remove(Com);
    return said;
  }

  int Change() {
    const TTextEncoding encoding = exists ? DetectEncoding(oldBytes) : TTextEncoding::Ansi;
    for (const auto& text : cl.Texts) Refuse(CheckTextValue(text.first, text.second, encoding));
    for (const auto& text : cl.Texts) Refuse(CheckAddressValue(text.first, text.second));

    std::vector<String> removed;
    String said;
    const int32_t com = Number(u"--com", 0);
    try {
      if (cl.Command == u"add") {
        settings.AddSafe(com, Number(u"--tcp-port", 0), Number(u"--tcp-port-kkt", register_default::TCPPortKKT),
                         Number(u"--socks-port", register_default::SocksPort), Text(u"--ip", u""),
                         Text(u"--ip-kkt", u""), Text(u"--dns", register_default::DNS));
      } else if (cl.Command == u"add-auto") {
        settings.AddAuto(com, Number(u"--start-port", register_default::TCPPort),
                         Number(u"--tcp-port-kkt", register_default::TCPPortKKT));
      } else {
        said = RemoveRegister(com, removed);
      }
    } catch (const Exception& e) {
      // The system's text stays as it is; the register holding the value follows.
      const String owner = CollisionOwner(e);
      throw ERefusal(e.Message() + (owner.empty() ? String() : u": " + owner));
    }
    if (cl.Command != u"remove") said = u"Добавлено: " + DeviceRow(settings.Devices().back()) + u"\n";

    TellEncoding();
    const TRewriteLoss loss = RewriteLoss(oldBytes, record, removed);
    if (!loss.DroppedSections.empty()) {
      String names;
      for (const String& s : loss.DroppedSections) names += u"\n  " + s;
      if (!cl.Force)
        throw ERefusal(u"При записи пропадут секции, которые служба пропускает:" + names +
                       u"\nИсправьте их (см. tovrikcfg check) или укажите --force");
      out.Err(u"Предупреждение: при записи пропадут секции:" + names + u"\n");
    }
    for (const String& w : loss.Warnings) out.Err(u"Предупреждение: " + w + u"\n");

    // The administrator can go back to the file as it was; without the copy
    // nothing is rewritten.
    const String backup = file + u".bak";
    if (exists) {
      try {
        platform::ReplaceWholeFile(backup, oldBytes);
      } catch (const std::exception& e) {
        throw ERefusal(u"Не удалось сохранить копию файла настроек, файл не изменён: " +
                       FileErrorText(ExceptionMessage(e)));
      }
      said += u"Прежний файл сохранён как " + backup + u"\n";
    }
    try {
      settings.SaveToFile(file);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось записать файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
    TPPPServiceSettings written;
    try {
      written.ReadFromFile(file);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать записанный файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
    if (!SameSettings(written, settings))
      throw ERefusal(u"Записанный файл настроек читается иначе, чем был записан: " + file);

    out.Out(said + u"Файл записан: " + file + u"\nСлужба прочитает его при следующем запуске.\n");
    return kDone;
  }

  const TCfgCommandLine& cl;
  TCfgOutput& out;
  const TServiceControlManager& manager;
  String file;
  bool exists = false;
  std::string oldBytes;
  TReadRecord record;
  TPPPServiceSettings settings;
};

// Text from the file reaches the console with its control characters made visible.
class TPrintableOutput : public TCfgOutput {
 public:
  explicit TPrintableOutput(TCfgOutput& Next) : FNext(Next) {}
  void Out(const String& Text) override { FNext.Out(Printable(Text)); }
  void Err(const String& Text) override { FNext.Err(Printable(Text)); }

 private:
  TCfgOutput& FNext;
};

}  // namespace

int RunTovrikCfg(const std::vector<String>& Args, TCfgOutput& Output, const TServiceControlManager& Manager) {
  TPrintableOutput console(Output);
  TCfgCommandLine cl;
  try {
    cl = ParseCommandLine(Args);
  } catch (const EUsageError& e) {
    console.Err(u"tovrikcfg: " + e.Message() + u"\nСправка: tovrikcfg --help\n");
    return kUsage;
  }
  if (cl.Help) {
    console.Out(UsageText());
    return kDone;
  }
  try {
    return TProgram(cl, console, Manager).Run();
  } catch (const ERefusal& e) {
    console.Err(e.Message() + u"\n");
    return kRefused;
  } catch (const std::exception& e) {
    console.Err(u"tovrikcfg: " + ExceptionMessage(e) + u"\n");
    return kRefused;
  }
}
