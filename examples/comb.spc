# A feedback comb filter: a 5 ms delay fed back at 0.85 rings at 200 Hz and its harmonics, giving any
# sound a metallic, pitched colour.
#   spcpp --in drums.wav --out drums-comb.wav --tail 0.5 examples/comb.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
out = ZQ_Buffer -t out
ZQ_Effect_Copy -i $in -o $out -mode set
comb = ZQ_Effect_Deline -i $in -mode add -g -go $out -ga 0.3 -gf 0.85 -d -dt 0.005 -da 1.0
ZQ_Soundpipe $pipe -e
