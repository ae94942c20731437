; The Windows installer of ostrum, made by scripts/package-windows.sh, which
; defines VERSION, OUTFILE and FILES (the list of the staged files, written
; as InstallFiles and RemoveFiles macros).
;   setup.exe /S [/D=C:\folder]     installs without asking
;   uninstall.exe /S                removes what the installer put in place
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrum"
!define CHASE_EXTENSION ".mqk"
!define CHASE_TYPE "Ostrum.ChaseFile"
!define CHASE_TYPE_NAME "Lighting Chase File"
; Explorer reads the file types again after SHCNE_ASSOCCHANGED.
!define SHCNE_ASSOCCHANGED 0x08000000

Name "Ostrum"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Ostrum"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; For every user of the machine, in the 64-bit registry and folders.
!macro MachineWide
  SetShellVarContext all
  SetRegView 64
!macroend

Function .onInit
  !insertmacro MachineWide
FunctionEnd

Function un.onInit
  !insertmacro MachineWide
FunctionEnd

Section "Ostrum"
  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Ostrum.lnk" "$INSTDIR\ostrum.exe"
  CreateShortcut "$SMPROGRAMS\Ostrum (virtual interface).lnk" "$INSTDIR\ostrum-virtual.exe"

  WriteRegStr HKLM "Software\Classes\${CHASE_EXTENSION}" "" "${CHASE_TYPE}"
  WriteRegStr HKLM "Software\Classes\${CHASE_TYPE}" "" "${CHASE_TYPE_NAME}"
  WriteRegStr HKLM "Software\Classes\${CHASE_TYPE}\DefaultIcon" "" "$INSTDIR\ostrum.exe,0"
  WriteRegStr HKLM "Software\Classes\${CHASE_TYPE}\shell\open\command" "" '"$INSTDIR\ostrum.exe" "%1"'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Ostrum"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ostrum.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KB}

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  ; File by file: a folder the user chose may hold files of their own.
  !insertmacro RemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Ostrum.lnk"
  Delete "$SMPROGRAMS\Ostrum (virtual interface).lnk"

  ; The extension goes only while it is still ours.
  ReadRegStr $0 HKLM "Software\Classes\${CHASE_EXTENSION}" ""
  StrCmp $0 "${CHASE_TYPE}" 0 +2
    DeleteRegKey HKLM "Software\Classes\${CHASE_EXTENSION}"
  DeleteRegKey HKLM "Software\Classes\${CHASE_TYPE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
