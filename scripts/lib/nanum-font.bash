# Whether this machine's fonts-nanum holds the game's font (Debian 12 and 13 do; Debian
# testing's has dropped the NanumGothicCoding family): the .deb links to it then.
# Sourced by scripts/package and its tests.

nanum_font=/usr/share/fonts/truetype/nanum/NanumGothicCodingBold.ttf

# fonts_nanum_has_the_font ASSETS_DIR
fonts_nanum_has_the_font() {
  dpkg -S "$nanum_font" 2>/dev/null | grep -q '^fonts-nanum: ' &&
    cmp -s "$nanum_font" "$1/NanumGothicCoding-Bold.ttf"
}
