; The Windows installer of Tellura!, written by packaging/windows/build.sh with Debian's makensis:
;   makensis -DVERSION=1.0.0 -DSTAGE=<portable folder> -DFILES=<folder of the file lists> -DOUTFILE=<setup.exe>
;            -DICON=<tellura.ico> -DFINISH_PICTURE=<assets/installer/finish.bmp> tellura.nsi
;
; It installs for the current user (no administrator rights needed, into the user's own programs folder) or for all
; users (into Program Files), with a Start-menu shortcut and an uninstaller that removes what it installed and nothing
; else. Silent use: "setup.exe /S" installs for the current user, "/S /AllUsers" for everyone, "/D=C:\Some Folder"
; (last on the line, unquoted) chooses the folder. The uninstaller takes /S as well.

; A 64-bit installer for the 64-bit program; it also runs where Windows' 32-bit half is missing (Wine64).
Target amd64-unicode
SetCompressor /SOLID lzma

!define APP_NAME "Tellura!"
!define APP_KEY "Tellura"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_KEY}"
!define SETTINGS_KEY "Software\${APP_KEY}"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

; Per user by default; all users when chosen on the first page or with /AllUsers (which asks for the rights).
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallDir"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallDir"
!define MULTIUSER_MUI
!include MultiUser.nsh
!include MUI2.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; Our own picture beside the finish page, drawn by tools/artwork, rather than the installer builder's stock one.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FINISH_PICTURE}"
!define MUI_ABORTWARNING

; The GPL asks for no agreement: the page shows it and moves on with Next.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${APP_NAME} is free software: you may use, share and change it under these terms."
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
; Shorter than the stock text, which needs a fourth line where Windows' dialog font is missing (as under Wine) and
; loses the end of its second sentence.
!define MUI_DIRECTORYPAGE_TEXT_TOP "${APP_NAME} will be installed in the folder below. To choose another, click Browse. $_CLICK"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tellura.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var ChosenDir

Function .onInit
    ; /D= fills $INSTDIR before this runs; the install mode would otherwise replace it with its own default.
    StrCpy $ChosenDir $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $ChosenDir != ""
        StrCpy $INSTDIR $ChosenDir
    ${EndIf}
FunctionEnd

Function un.onInit
    ; The uninstaller removes the installation in its own folder, per user or for all users, whichever that is:
    ; without /AllUsers or /CurrentUser the install mode would follow the other installation's registry entries.
    StrCpy $ChosenDir $INSTDIR
    !insertmacro MULTIUSER_UNINIT
    ReadRegStr $0 HKLM "${SETTINGS_KEY}" "InstallDir"
    ${If} $0 == $ChosenDir
        Call un.MultiUser.InstallMode.AllUsers
    ${Else}
        ReadRegStr $0 HKCU "${SETTINGS_KEY}" "InstallDir"
        ${If} $0 == $ChosenDir
            Call un.MultiUser.InstallMode.CurrentUser
        ${EndIf}
    ${EndIf}
    StrCpy $INSTDIR $ChosenDir
FunctionEnd

Section "${APP_NAME}" SecMain
    SectionIn RO
    SetOutPath "$INSTDIR"
    !include "${FILES}\install.nsh"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\tellura.exe" "" "$INSTDIR\tellura.exe" 0

    WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\tellura.exe$\",0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\Uninstall.exe$\" /$MultiUser.InstallMode"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\Uninstall.exe$\" /$MultiUser.InstallMode /S"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    ; Only the files this installer wrote: a folder the user chose may hold other things.
    !include "${FILES}\uninstall.nsh"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; The key may also hold the program's own settings, which stay.
    DeleteRegValue SHCTX "${SETTINGS_KEY}" "InstallDir"
    DeleteRegKey /ifempty SHCTX "${SETTINGS_KEY}"
SectionEnd
