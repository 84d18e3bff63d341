; The Windows installer: Kirela for one user, without administrator rights.
; makensis is given (tools/windows/build does this):
;   /DVERSION=1.2  /DSTAGE=<the installed program's folder>
;   /DFILES=<install-files.nsh> /DREMOVE=<uninstall-files.nsh>  /DOUTFILE=<setup.exe>
; FILES and REMOVE list every file and folder of STAGE, so that the
; uninstaller removes exactly what was installed and nothing else: the
; user's own sets live in %APPDATA%\kirela\Zestawy and stay.

; A 64-bit installer for the 64-bit program (it needs no 32-bit layer).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"

!define APPNAME "Kirela"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kirela"

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kirela"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
BrandingText "${APPNAME} ${VERSION}"

!define MUI_ICON "${STAGE}\kirela.ico"
!define MUI_UNICON "${STAGE}\kirela.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kirela.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; Polish first: the installer speaks it unless Windows is in English.
!insertmacro MUI_LANGUAGE "Polish"
!insertmacro MUI_LANGUAGE "English"

LangString SecProgram ${LANG_POLISH} "Kirela (program, biblioteki i zestawy sylab)"
LangString SecProgram ${LANG_ENGLISH} "Kirela (program, libraries and syllable sets)"
LangString SecDesktop ${LANG_POLISH} "Skrót na pulpicie"
LangString SecDesktop ${LANG_ENGLISH} "Desktop shortcut"
LangString DescProgram ${LANG_POLISH} "Program do nauki czytania sylab."
LangString DescProgram ${LANG_ENGLISH} "The program for learning to read syllables."
LangString DescDesktop ${LANG_POLISH} "Skrót do programu Kirela na pulpicie."
LangString DescDesktop ${LANG_ENGLISH} "A shortcut to Kirela on the desktop."

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_POLISH} "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=${LANG_POLISH} "FileDescription" "Instalator programu ${APPNAME}"
VIAddVersionKey /LANG=${LANG_POLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "LegalCopyright" "GNU GPL 3"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "!$(SecProgram)" SecProgramId
  SectionIn RO
  SetOutPath "$INSTDIR"
  !include /CHARSET=UTF8 "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its own folder, where the default
  ; folder Zasoby\Zasoby_1 is.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Kirela.lnk" "$INSTDIR\kirela.exe" "" "$INSTDIR\kirela.exe" 0
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\kirela.exe"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "$(SecDesktop)" SecDesktopId
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Kirela.lnk" "$INSTDIR\kirela.exe" "" "$INSTDIR\kirela.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgramId} $(DescProgram)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktopId} $(DescDesktop)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Delete "$SMPROGRAMS\Kirela.lnk"
  Delete "$DESKTOP\Kirela.lnk"
  !include /CHARSET=UTF8 "${REMOVE}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: a file the user put there stays, and so does the folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd
