# cmake -DMODULE=updater_key_check.cmake -DWORK=<empty folder> -P updater_key_check_test.cmake
# A release build refuses a public key whose unencrypted or encrypted secret key lies in the
# tree, and accepts one whose secret key is kept elsewhere.
cmake_minimum_required(VERSION 3.25)
include(${MODULE})
find_program(MINISIGN minisign)
if(NOT MINISIGN)
  message("no minisign: skipped")
  return()
endif()

function(run_check name pubkey tree expect_failure)
  file(WRITE ${WORK}/${name}.cmake
       "cmake_minimum_required(VERSION 3.25)\ninclude(${MODULE})\nqz_check_updater_key(\"${pubkey}\" \"${tree}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/${name}.cmake
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(expect_failure AND rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed")
  elseif(NOT expect_failure AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check failed: ${err}")
  endif()
endfunction()

function(make_key dir)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${MINISIGN} -G -W -p ${dir}/key.pub -s ${dir}/key.sec
                  OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(pubkey_setting out dir)
  execute_process(COMMAND base64 -w0 ${dir}/key.pub OUTPUT_VARIABLE b64
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${b64}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
make_key(${WORK}/tree/keys)     # a secret key committed by mistake
make_key(${WORK}/elsewhere)     # the release key, kept outside the repository
file(WRITE ${WORK}/tree/readme.txt "untrusted comment: not a key\nhello\n")
pubkey_setting(in_tree ${WORK}/tree/keys)
pubkey_setting(outside ${WORK}/elsewhere)

run_check(secret_in_tree "${in_tree}" ${WORK}/tree TRUE)
run_check(secret_elsewhere "${outside}" ${WORK}/tree FALSE)
run_check(not_a_key "bm90IGEga2V5" ${WORK}/tree TRUE)

# An encrypted secret key cannot be told apart: it refuses too. minisign's -G without -W asks
# for the password twice on the terminal, so the file is made from the plain one: a secret key
# whose kdf is scrypt ("Sc").
file(READ ${WORK}/tree/keys/key.sec sec)
file(REMOVE_RECURSE ${WORK}/tree/keys)
file(WRITE ${WORK}/plain.sec "${sec}")
execute_process(COMMAND sh -c "sed -n 2p '${WORK}/plain.sec' | base64 -d | { printf 'EdSc'; tail -c +5; } | base64 -w0"
                OUTPUT_VARIABLE line COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${WORK}/tree/enc.sec "untrusted comment: minisign encrypted secret key\n${line}\n")
run_check(encrypted_in_tree "${outside}" ${WORK}/tree TRUE)
message("updater key check: ok")
