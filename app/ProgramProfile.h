#pragma once
// TProgramProfile: what one program adds to the shared main window: its title, stored
// caption, source kinds and the forced one, the default connection sections it writes, its
// embedded script lists and the few places where its form differs.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/ScriptRunProfile.h"

namespace imp {

// One embedded file: its name (without folder and extension), also the item's description,
// its bytes and the statement separator of its list item ('\0': the text is one statement).
struct TEmbeddedScript {
  std::string_view Name;
  std::string_view Bytes;
  char Separator = ';';
};

// One embedded script list of the window (a TSQLList named ObjectName).
struct TScriptListProfile {
  std::string ObjectName;  // "IMP_ScriptsList", ...
  std::string Caption;     // its item in the "Source type" choice when there are several
  std::vector<TEmbeddedScript> Scripts;
};

struct TProgramProfile {
  std::string Title;                       // application title, also the caption before the version
  std::string StoredCaption;               // the caption until the window is shown
  std::vector<std::string> DatabaseKinds;  // the items of ComboDatabase, numbered from 0
  int ForcedKind = 0;                      // the item forced and disabled at show
  // The connection section of each kind that "Test" writes when missing and loads (0
  // ODBCFirebird, 1 ODBCMSSQL, 2 ODBCORACLE, 3 ODBCPOSTGRESQL); later kinds load none.
  std::vector<std::string> ConnectionSections;
  // What the program's export does differently (the script list's sections and more).
  TScriptRunProfile RunProfile;
  // The first list is the default; with two or more, the group "Source type" chooses.
  std::vector<TScriptListProfile> ScriptLists;

  // Geometry of the controls whose place differs between the programs.
  int TestButtonLeft = 250, TestButtonTop = 208;
  int ExportButtonLeft = 341, ExportButtonTop = 208;
  int DatabaseWidth = 379;
  int OutputDirLeft = 12, OutputDirTop = 169;
};

// The profile's script lists from files embedded by cmake/EmbedFiles.cmake; the files named
// in whole_texts get the separator '\0', the others ';'.
template <typename TFile>
std::vector<TEmbeddedScript> EmbeddedScriptsOf(
    std::span<const TFile> files, std::initializer_list<std::string_view> whole_texts = {}) {
  std::vector<TEmbeddedScript> scripts;
  for (const TFile& file : files) {
    const bool whole =
        std::find(whole_texts.begin(), whole_texts.end(), file.Name) != whole_texts.end();
    scripts.push_back({file.Name, file.Bytes, whole ? '\0' : ';'});
  }
  return scripts;
}

}  // namespace imp
