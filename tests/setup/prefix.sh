# Sourced by the setup scripts: a temporary prefix $P as setup meets a user's machine.
# seed_registry: the store with Delphi 7 (numbered Tools layout, two tools of its own, one known
# package), written as the profiler writes it so that a rewrite changes no byte; the caller appends
# further keys on stdin.
seed_registry() {
  mkdir -p "$P/ides/d7/Bin"
  {
    cat <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0]
"RootDir"="$P/ides/d7"

[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Transfer]
"Title0"="Grep"
"Path0"="C:\\\\Tools\\\\grep.exe"
"Title1"="Make"
"Path1"="make"
"Count"=dword:00000002

[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Known IDE Packages]
"\$(DELPHI)\\\\Bin\\\\dclstd70.bpl"="Borland Standard Components"
REG
    cat
  } > "$TEMPOGRAF_REGISTRY"
  chmod 600 "$TEMPOGRAF_REGISTRY"
  touch "$TEMPOGRAF_REGISTRY.lock" && chmod 600 "$TEMPOGRAF_REGISTRY.lock" # the store's own lock file
}

# Every path under $P (but probe/, the test's own files) with its type, mode and contents.
snapshot() {
  (cd "$P" && find . -path ./probe -prune -o -printf '%p %y %m\n' | sort &&
    find . -path ./probe -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
}
