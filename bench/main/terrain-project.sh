# Sourced by the terrain benchmarks. terrain_project ROOT WORK TYPE NAME writes WORK/NAME.MK3: the bundled
# project on WORK/wave.stl through the LinuxCNC post, its billet covering the terrain and the plan's bounds the
# billet, its one plan of strategy TYPE 0.9 mm apart, described as NAME.
terrain_project() {
  local root=$1 work=$2 type=$3 name=$4
  sed -e 's/^LASTFILEOPENED=.*/LASTFILEOPENED=wave.stl/' \
      -e 's/^NATIVEOUTPUT=1/NATIVEOUTPUT=0\nLASTPOSTNAME=LinuxCNC - RS274\/NGC controls, metric/' \
      -e 's/^BILLETX=.*/BILLETX=110/' -e 's/^BILLETY=.*/BILLETY=110/' -e 's/^BILLETZ=.*/BILLETZ=20/' \
      -e 's/^MaxY=.*/MaxY=110/' -e 's/^MinZ=.*/MinZ=-20/' -e 's/^StepOverMM=.*/StepOverMM=0.9/' \
      -e "s/^Type_1=.*/Type_1=$type/" -e "s/^Description=.*/Description=$name/" \
      "$root/examples/stepped_block.MK3" > "$work/$name.MK3"
}
