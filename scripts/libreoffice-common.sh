# Shared by the LibreOffice checks (sourced, not run): a work folder removed on exit, a
# LibreOffice profile of its own in it, so that a running LibreOffice is neither used nor
# disturbed, and the text normalisation both sides go through.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"

# Lines of text: a byte order mark, list bullets and white space at the ends dropped, white
# space collapsed, empty lines dropped. (List numbers, which LibreOffice writes and we do not
# keep in the text, still show as differences.)
normalise() {
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\xC2\xA0/ /g' | tr '\t\r' '  ' \
        | sed -e 's/  */ /g' -e 's/^ //' -e 's/ $//' -e 's/^[•◦▪‣–-] //' | grep -v '^$'
}
