# SPDX-License-Identifier: GPL-3.0-or-later
# Puts keswold-cli's zsh and fish completions where each shell looks for the
# prefix they are installed under, which is known only at install time
# (`cmake --install --prefix`, or CPack's /usr). Run by `cmake --install`
# with KESWOLD_COMPLETIONS (the built files) and KESWOLD_DATADIR set.
string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
set(share "${prefix}/${KESWOLD_DATADIR}")
if(prefix STREQUAL "/usr")
    # The distribution's own folders: Debian's zsh reads vendor-completions,
    # fish its vendor_completions.d.
    set(zsh_dir "${share}/zsh/vendor-completions")
    set(fish_dir "${share}/fish/vendor_completions.d")
else()
    # zsh reads /usr/local/share/zsh/site-functions; another prefix's is
    # added to fpath by whoever chose that prefix.
    set(zsh_dir "${share}/zsh/site-functions")
    if(prefix STREQUAL "/usr/local")
        # fish reads nothing under /usr/local unless XDG_DATA_DIRS names it
        # (Debian 12's fish 3.6 and 13's fish 4.0 alike), and a console or
        # ssh login does not set it. The folder fish reads for every user
        # whatever the environment is the administrators' own, where a local
        # install belongs.
        set(fish_dir "/etc/fish/completions")
    else()
        # Read where XDG_DATA_DIRS names this share folder, and for
        # ~/.local always (fish's user vendor folder).
        set(fish_dir "${share}/fish/vendor_completions.d")
    endif()
endif()
file(INSTALL DESTINATION "${zsh_dir}" TYPE FILE FILES "${KESWOLD_COMPLETIONS}/_keswold-cli")
file(INSTALL DESTINATION "${fish_dir}" TYPE FILE FILES "${KESWOLD_COMPLETIONS}/keswold-cli.fish")
