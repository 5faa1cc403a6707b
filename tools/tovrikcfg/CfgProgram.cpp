#include "CfgProgram.h"

#include <optional>

#include "CfgCommandLine.h"
#include "CfgReport.h"
#include "CfgStatus.h"
#include "CfgRewrite.h"
#include "platform/exception.h"
#include "platform/file_io.h"
#include "settings/PPPServiceSettings.h"

namespace {

const int kDone = 0;
const int kRefused = 1;
const int kUsage = 2;

// A refusal or failure: the message goes to standard error, the status is 1.
class ERefusal {
 public:
  explicit ERefusal(String Message) : FMessage(std::move(Message)) {}
  const String& Message() const { return FMessage; }

 private:
  String FMessage;
};

void Refuse(const String& Message) {
  if (!Message.empty()) throw ERefusal(Message);
}

// Remembers how the service manager answered, so that an empty result can be explained.
class TAnswerRecorder : public TServiceControlManager {
 public:
  explicit TAnswerRecorder(const TServiceControlManager& Next) : FNext(Next) {}
  platform::ServiceQueryResult QueryBinaryPath(const String& AServiceName) const override {
    platform::ServiceQueryResult r = FNext.QueryBinaryPath(AServiceName);
    Status = r.Status;
    return r;
  }
  mutable platform::ServiceQueryStatus Status = platform::ServiceQueryStatus::Unavailable;

 private:
  const TServiceControlManager& FNext;
};

String InstalledServiceFile(const TServiceControlManager& Manager) {
  TAnswerRecorder recorder(Manager);
  const String file = TPPPServiceSettings().GetPPPServiceConfigFileName(recorder);
  if (!file.empty()) return file;
  switch (recorder.Status) {
    case platform::ServiceQueryStatus::AccessDenied:
      throw ERefusal(u"Нет прав на запрос сведений о службе tovrikservice у диспетчера служб; укажите файл настроек: --file ПУТЬ");
    case platform::ServiceQueryStatus::NotInstalled:
      throw ERefusal(u"Установленная служба tovrikservice не найдена; укажите файл настроек: --file ПУТЬ");
    default:
      throw ERefusal(u"Диспетчер служб недоступен, установленная служба tovrikservice не найдена; укажите файл настроек: --file ПУТЬ");
  }
}

bool SameSettings(const TPPPServiceSettings& a, const TPPPServiceSettings& b) {
  return a.Devices() == b.Devices() && a.Log() == b.Log() && a.LogFile() == b.LogFile() &&
         a.AddFirewallRule() == b.AddFirewallRule();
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
      out.Out(cl.Json ? ListJson(settings) : ListText(file, settings));
      return kDone;
    }
    if (cl.Command == u"check") {
      out.Out(record.CheckText());
      return record.SkippedRegisters().empty() ? kDone : kRefused;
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

  // The numbers given must fit the file; texts are checked once the encoding is known.
  void CheckArguments() const {
    if (cl.Has(u"--com")) Refuse(CheckComNumber(Number(u"--com", 0)));
    for (const char16_t* option : {u"--tcp-port", u"--tcp-port-kkt", u"--socks-port", u"--start-port"})
      if (cl.Has(option)) Refuse(CheckPort(option, Number(option, 0)));
  }

  void Load() {
    file = cl.File ? *cl.File : InstalledServiceFile(manager);
    try {
      exists = platform::ReadWholeFile(file, oldBytes);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать файл настроек: " + ExceptionMessage(e));
    }
    // A mistyped name must not become a new, empty settings file.
    if (!exists && cl.File && !cl.Create)
      throw ERefusal(u"Файл настроек не найден: " + file + u"; чтобы создать новый файл, укажите --create");
    try {
      settings.ReadFromFile(file, &record);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать файл настроек: " + ExceptionMessage(e));
    }
  }

  int Change() {
    const TTextEncoding encoding = exists ? DetectEncoding(oldBytes) : TTextEncoding::Ansi;
    for (const auto& text : cl.Texts) Refuse(CheckTextValue(text.first, text.second, encoding));

    std::optional<int32_t> removed;
    const int32_t com = Number(u"--com", 0);
    try {
      if (cl.Command == u"add") {
        settings.AddSafe(com, Number(u"--tcp-port", 0), Number(u"--tcp-port-kkt", 7778), Number(u"--socks-port", 1080),
                         Text(u"--ip", u""), Text(u"--ip-kkt", u""), Text(u"--dns", u"8.8.8.8"));
      } else if (cl.Command == u"add-auto") {
        settings.AddAuto(com, Number(u"--start-port", 7777), Number(u"--tcp-port-kkt", 7778));
      } else {
        settings.Remove(com);
        removed = com;
      }
    } catch (const Exception& e) {
      throw ERefusal(e.Message());
    }

    const TRewriteLoss loss = RewriteLoss(oldBytes, record, removed);
    if (!loss.DroppedRegisters.empty()) {
      String names;
      for (const String& s : loss.DroppedRegisters) names += u"\n  " + s;
      if (!cl.Force)
        throw ERefusal(u"При записи пропадут секции устройств, которые служба пропускает:" + names +
                       u"\nИсправьте их (см. tovrikcfg check) или укажите --force");
      out.Err(u"Предупреждение: при записи пропадут секции устройств:" + names + u"\n");
    }
    for (const String& w : loss.Warnings) out.Err(u"Предупреждение: " + w + u"\n");

    try {
      settings.SaveToFile(file);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось записать файл настроек: " + ExceptionMessage(e));
    }
    TPPPServiceSettings written;
    try {
      written.ReadFromFile(file);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать записанный файл настроек: " + ExceptionMessage(e));
    }
    if (!SameSettings(written, settings))
      throw ERefusal(u"Записанный файл настроек читается иначе, чем был записан: " + file);

    if (cl.Command == u"add") {
      out.Out(u"Добавлено: " + DeviceRow(settings.Devices().back()) + u"\n");
    } else if (cl.Command == u"add-auto") {
      out.Out(u"Добавлено: " + DeviceRow(settings.Devices().back()) + u"\n");
    } else {
      out.Out(u"Удалено: COM" + IntToString(com) + u"\n");
    }
    out.Out(u"Файл записан: " + file + u"\nСлужба прочитает его при следующем запуске.\n");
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

}  // namespace

int RunTovrikCfg(const std::vector<String>& Args, TCfgOutput& Output, const TServiceControlManager& Manager) {
  TCfgCommandLine cl;
  try {
    cl = ParseCommandLine(Args);
  } catch (const EUsageError& e) {
    Output.Err(u"tovrikcfg: " + e.Message() + u"\nСправка: tovrikcfg --help\n");
    return kUsage;
  }
  if (cl.Help) {
    Output.Out(UsageText());
    return kDone;
  }
  try {
    return TProgram(cl, Output, Manager).Run();
  } catch (const ERefusal& e) {
    Output.Err(e.Message() + u"\n");
    return kRefused;
  } catch (const std::exception& e) {
    Output.Err(u"tovrikcfg: " + ExceptionMessage(e) + u"\n");
    return kRefused;
  }
}
