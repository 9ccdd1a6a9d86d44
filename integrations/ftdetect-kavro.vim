" Kavro programs: *.kvr. They are Windows-1251 text, or UTF-8: try UTF-8 first, as the Kavro IDE
" and kavro-run do, then Windows-1251, for these files only.
augroup kavro_fileencodings
  autocmd!
  autocmd BufReadPre *.kvr let s:kavro_fencs = &fileencodings | set fileencodings=ucs-bom,utf-8,cp1251
  autocmd BufReadPost *.kvr if exists("s:kavro_fencs") | let &fileencodings = s:kavro_fencs | unlet s:kavro_fencs | endif
augroup END
autocmd BufRead,BufNewFile *.kvr setfiletype kavro
