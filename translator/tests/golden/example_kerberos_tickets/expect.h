
/***********************************************************/
/* Defined constants for the types and values in module Example-Tickets */
/***********************************************************/


/* type: Realm of the module: Example-Tickets */
#define Example_Tickets_Realm 0
/* The number sits 4 past the type's own constant, so the type name and the definition under it are
   two separate positions. The same step of 4 recurs for the other types in this module, for
   example 10 to 14 for PrincipalName. */
#define Example_Tickets_Realm_GeneralString_CharacterString 4

/* type: PrincipalName of the module: Example-Tickets */
#define Example_Tickets_PrincipalName 10
/* Members are numbered inside the span of their SEQUENCE: the first one starts 12 further on, at
   26, and the last one ends before 97, where the next type begins. */
#define Example_Tickets_PrincipalName_SEQUENCE 14
#define Example_Tickets_PrincipalName_SEQUENCE_name_type_EXPLICIT 26
/* A tagged member takes two positions, the EXPLICIT wrapper at 26 and the INTEGER it encloses at
   50. The wrapper accounts for the 24 between them, so code that wants the integer must use this
   constant and not the wrapper's. */
#define Example_Tickets_PrincipalName_SEQUENCE_name_type_INTEGER 50
#define Example_Tickets_PrincipalName_SEQUENCE_name_string_EXPLICIT 60
#define Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF 84
/* The element of a SEQUENCE OF is a further level down, 6 past its list (84 to 90). It describes
   the element type once, however many strings a name carries. */
#define Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF_GeneralString_CharacterString 90

/* type: KerberosTime of the module: Example-Tickets */
#define Example_Tickets_KerberosTime 97
#define Example_Tickets_KerberosTime_GeneralizedTime_CharacterString 101

/* type: HostAddress of the module: Example-Tickets */
#define Example_Tickets_HostAddress 107
#define Example_Tickets_HostAddress_SEQUENCE 111
#define Example_Tickets_HostAddress_SEQUENCE_addr_type_EXPLICIT 123
#define Example_Tickets_HostAddress_SEQUENCE_addr_type_INTEGER 147
#define Example_Tickets_HostAddress_SEQUENCE_address_EXPLICIT 157
#define Example_Tickets_HostAddress_SEQUENCE_address_OCTET_STRING 181

/* type: HostAddresses of the module: Example-Tickets */
#define Example_Tickets_HostAddresses 186
/* The element has no constant here, unlike the name_string list above. The span still leaves room
   for it: the next type starts 12 later, at 202. */
#define Example_Tickets_HostAddresses_SEQUENCE_OF 190

/* type: EncryptedData of the module: Example-Tickets */
#define Example_Tickets_EncryptedData 202
#define Example_Tickets_EncryptedData_SEQUENCE 206
#define Example_Tickets_EncryptedData_SEQUENCE_etype_EXPLICIT 218
#define Example_Tickets_EncryptedData_SEQUENCE_etype_INTEGER 242
/* Members follow one another at a stride of 34: 218, 252, 286. That is 24 for the wrapper plus 10
   for the inner INTEGER, so a change in the size of one member moves the later numbers too. */
#define Example_Tickets_EncryptedData_SEQUENCE_kvno_EXPLICIT 252
#define Example_Tickets_EncryptedData_SEQUENCE_kvno_INTEGER 276
#define Example_Tickets_EncryptedData_SEQUENCE_cipher_EXPLICIT 286
#define Example_Tickets_EncryptedData_SEQUENCE_cipher_OCTET_STRING 310

/* type: EncryptionKey of the module: Example-Tickets */
#define Example_Tickets_EncryptionKey 315
#define Example_Tickets_EncryptionKey_SEQUENCE 319
#define Example_Tickets_EncryptionKey_SEQUENCE_keytype_EXPLICIT 331
#define Example_Tickets_EncryptionKey_SEQUENCE_keytype_INTEGER 355
#define Example_Tickets_EncryptionKey_SEQUENCE_keyvalue_EXPLICIT 365
#define Example_Tickets_EncryptionKey_SEQUENCE_keyvalue_OCTET_STRING 389

/* type: Ticket of the module: Example-Tickets */
#define Example_Tickets_Ticket 394
/* The whole type is wrapped in a tag of its own, so the SEQUENCE lies 24 beyond the wrapper, at
   422, instead of directly at the +4 position as in EncryptionKey. */
#define Example_Tickets_Ticket_EXPLICIT 398
#define Example_Tickets_Ticket_SEQUENCE 422
#define Example_Tickets_Ticket_SEQUENCE_tkt_vno_EXPLICIT 434
#define Example_Tickets_Ticket_SEQUENCE_tkt_vno_INTEGER 458
/* Only the wrapper is named for this member, yet the distance to sname is still 34 (468 to 502),
   the same as for tkt_vno, whose INTEGER does have a constant. A missing inner constant therefore
   doesn't mean a shorter entry. */
#define Example_Tickets_Ticket_SEQUENCE_realm_EXPLICIT 468
#define Example_Tickets_Ticket_SEQUENCE_sname_EXPLICIT 502
#define Example_Tickets_Ticket_SEQUENCE_enc_part_EXPLICIT 536

/* type: EncTicketPart of the module: Example-Tickets */
#define Example_Tickets_EncTicketPart 567
#define Example_Tickets_EncTicketPart_EXPLICIT 571
#define Example_Tickets_EncTicketPart_SEQUENCE 595
#define Example_Tickets_EncTicketPart_SEQUENCE_flags_EXPLICIT 607
#define Example_Tickets_EncTicketPart_SEQUENCE_key_EXPLICIT 641
#define Example_Tickets_EncTicketPart_SEQUENCE_crealm_EXPLICIT 675
#define Example_Tickets_EncTicketPart_SEQUENCE_cname_EXPLICIT 709
#define Example_Tickets_EncTicketPart_SEQUENCE_authtime_EXPLICIT 743
#define Example_Tickets_EncTicketPart_SEQUENCE_starttime_EXPLICIT 777
#define Example_Tickets_EncTicketPart_SEQUENCE_endtime_EXPLICIT 811
/* The last member spans 31 and not 34, since 845 runs up to 876 where TicketFlags starts. Don't
   derive the end of a SEQUENCE from the stride between its members. */
#define Example_Tickets_EncTicketPart_SEQUENCE_caddr_EXPLICIT 845

/* type: TicketFlags of the module: Example-Tickets */
#define Example_Tickets_TicketFlags 876
/* This entry runs for 86, up to 966, while the BIT STRING of KDCOptions runs for only 38 (1563 to
   1601). The kind of a type alone doesn't fix its length. */
#define Example_Tickets_TicketFlags_BIT_STRING 880

/* type: AS-REQ of the module: Example-Tickets */
#define Example_Tickets_AS_REQ 966
/* Hyphens in the module's names become underscores here, so AS-REQ is written AS_REQ. The tag is
   the only layer below the type with a constant, in contrast to Ticket, where a SEQUENCE constant
   follows the wrapper. */
#define Example_Tickets_AS_REQ_EXPLICIT 970

/* type: TGS-REQ of the module: Example-Tickets */
#define Example_Tickets_TGS_REQ 1000
#define Example_Tickets_TGS_REQ_EXPLICIT 1004

/* type: KDC-REQ of the module: Example-Tickets */
#define Example_Tickets_KDC_REQ 1034
#define Example_Tickets_KDC_REQ_SEQUENCE 1038
#define Example_Tickets_KDC_REQ_SEQUENCE_pvno_EXPLICIT 1050
#define Example_Tickets_KDC_REQ_SEQUENCE_pvno_INTEGER 1074
#define Example_Tickets_KDC_REQ_SEQUENCE_msg_type_EXPLICIT 1084
#define Example_Tickets_KDC_REQ_SEQUENCE_msg_type_INTEGER 1108
#define Example_Tickets_KDC_REQ_SEQUENCE_padata_EXPLICIT 1118
#define Example_Tickets_KDC_REQ_SEQUENCE_padata_SEQUENCE_OF 1142
/* This is the member req-body inside KDC-REQ. The separate type KDC-REQ-BODY has its own constants
   from 1268 on, and the two prefixes are easy to mix up. */
#define Example_Tickets_KDC_REQ_SEQUENCE_req_body_EXPLICIT 1158

/* type: PA-DATA of the module: Example-Tickets */
#define Example_Tickets_PA_DATA 1189
#define Example_Tickets_PA_DATA_SEQUENCE 1193
#define Example_Tickets_PA_DATA_SEQUENCE_padata_type_EXPLICIT 1205
#define Example_Tickets_PA_DATA_SEQUENCE_padata_type_INTEGER 1229
#define Example_Tickets_PA_DATA_SEQUENCE_padata_value_EXPLICIT 1239
#define Example_Tickets_PA_DATA_SEQUENCE_padata_value_OCTET_STRING 1263

/* type: KDC-REQ-BODY of the module: Example-Tickets */
#define Example_Tickets_KDC_REQ_BODY 1268
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE 1272
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_kdc_options_EXPLICIT 1284
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_cname_EXPLICIT 1318
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_realm_EXPLICIT 1352
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_sname_EXPLICIT 1386
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_till_EXPLICIT 1420
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_nonce_EXPLICIT 1454
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_nonce_INTEGER 1478
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_etype_EXPLICIT 1488
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_etype_SEQUENCE_OF 1512
/* Three levels apply to this member: wrapper at 1488, list at 1512 and list element at 1518. The
   next member, addresses, begins at 1528. */
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_etype_SEQUENCE_OF_INTEGER 1518
#define Example_Tickets_KDC_REQ_BODY_SEQUENCE_addresses_EXPLICIT 1528

/* type: KDCOptions of the module: Example-Tickets */
#define Example_Tickets_KDCOptions 1559
#define Example_Tickets_KDCOptions_BIT_STRING 1563

/* type: AS-REP of the module: Example-Tickets */
#define Example_Tickets_AS_REP 1601
#define Example_Tickets_AS_REP_EXPLICIT 1605

/* type: TGS-REP of the module: Example-Tickets */
#define Example_Tickets_TGS_REP 1635
#define Example_Tickets_TGS_REP_EXPLICIT 1639

/* type: KDC-REP of the module: Example-Tickets */
#define Example_Tickets_KDC_REP 1669
#define Example_Tickets_KDC_REP_SEQUENCE 1673
#define Example_Tickets_KDC_REP_SEQUENCE_pvno_EXPLICIT 1685
#define Example_Tickets_KDC_REP_SEQUENCE_pvno_INTEGER 1709
#define Example_Tickets_KDC_REP_SEQUENCE_msg_type_EXPLICIT 1719
#define Example_Tickets_KDC_REP_SEQUENCE_msg_type_INTEGER 1743
#define Example_Tickets_KDC_REP_SEQUENCE_crealm_EXPLICIT 1753
#define Example_Tickets_KDC_REP_SEQUENCE_cname_EXPLICIT 1787
#define Example_Tickets_KDC_REP_SEQUENCE_ticket_EXPLICIT 1821
#define Example_Tickets_KDC_REP_SEQUENCE_enc_part_EXPLICIT 1855

/* type: KRB-ERROR of the module: Example-Tickets */
#define Example_Tickets_KRB_ERROR 1886
#define Example_Tickets_KRB_ERROR_EXPLICIT 1890
/* As with Ticket, an outer wrapper comes first, and the members are counted from this SEQUENCE:
   1914 plus 12 gives 1926 for pvno. */
#define Example_Tickets_KRB_ERROR_SEQUENCE 1914
#define Example_Tickets_KRB_ERROR_SEQUENCE_pvno_EXPLICIT 1926
#define Example_Tickets_KRB_ERROR_SEQUENCE_pvno_INTEGER 1950
#define Example_Tickets_KRB_ERROR_SEQUENCE_msg_type_EXPLICIT 1960
#define Example_Tickets_KRB_ERROR_SEQUENCE_msg_type_INTEGER 1984
#define Example_Tickets_KRB_ERROR_SEQUENCE_stime_EXPLICIT 1994
#define Example_Tickets_KRB_ERROR_SEQUENCE_error_code_EXPLICIT 2028
#define Example_Tickets_KRB_ERROR_SEQUENCE_error_code_INTEGER 2052
#define Example_Tickets_KRB_ERROR_SEQUENCE_realm_EXPLICIT 2062
#define Example_Tickets_KRB_ERROR_SEQUENCE_sname_EXPLICIT 2096
#define Example_Tickets_KRB_ERROR_SEQUENCE_e_text_EXPLICIT 2130
#define Example_Tickets_KRB_ERROR_SEQUENCE_e_text_CharacterString 2154

/* value: protocol-version of the module: Example-Tickets */
#define Example_Tickets_protocol_version 2161
/* For a value the step from its name to its type is 8 (2161 to 2169), not the 4 used for types, so
   the two kinds of entry can't share one offset. */
#define Example_Tickets_protocol_version_INTEGER 2169

/* value: default-realm of the module: Example-Tickets */
#define Example_Tickets_default_realm 2183
