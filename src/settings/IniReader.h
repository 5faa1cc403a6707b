#pragma once
// The line rules of the settings file applied to its lines one by one: every
// reader of the file (the service's streaming read, the INI object of the
// configuring program and of a save) takes its sections and keys from here.
#include <cstdint>

#include "settings/IniLine.h"
#include "settings/SectionTable.h"
#include "settings/TextLines.h"

class TIniSink {
 public:
  virtual ~TIniSink() = default;
  // A section line of a name not seen before: section Index of the table.
  virtual void SectionAdded(uint32_t AIndex) = 0;
  // A key line of section Index; lines before the first section are not read.
  virtual void Entry(uint32_t AIndex, const TIniLine& ALine) = 0;
};

class TIniReader : public TLineSink {
 public:
  TIniReader(TSectionTable& ASections, TIniSink& ASink) : FSections(ASections), FSink(ASink) {}
  void Line(std::u16string_view AText) override;

 private:
  TSectionTable& FSections;
  TIniSink& FSink;
  uint32_t FCurrent = TSectionTable::kNone;
};
