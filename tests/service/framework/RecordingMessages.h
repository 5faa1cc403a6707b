#pragma once
// The install and uninstall switches' messages, recorded in the journal instead
// of shown: "error: " or "info: " and the text.
#include "service/ServiceFakes.h"
#include "service/framework/ServiceInstaller.h"

class TRecordingMessages : public TMessageDisplay {
 public:
  explicit TRecordingMessages(TJournal& AJ) : FJournal(AJ) {}
  void Show(const String& AText, bool AError) override { FJournal.Add((AError ? u"error: " : u"info: ") + AText); }

 private:
  TJournal& FJournal;
};
