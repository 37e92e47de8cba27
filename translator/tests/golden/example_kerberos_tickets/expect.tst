
**** Pre-formatted input block for module Example-Tickets ****

*******************************************************************************
Item: Example_Tickets_Realm_GeneralString_CharacterString
TableIndex: 4
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PrincipalName_SEQUENCE
TableIndex: 14
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PrincipalName_SEQUENCE_name_type_EXPLICIT
TableIndex: 26
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PrincipalName_SEQUENCE_name_type_INTEGER
TableIndex: 50
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PrincipalName_SEQUENCE_name_string_EXPLICIT
TableIndex: 60
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF
TableIndex: 84
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF_GeneralString_CharacterString
TableIndex: 90
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KerberosTime_GeneralizedTime_CharacterString
TableIndex: 101
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_HostAddress_SEQUENCE
TableIndex: 111
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_HostAddress_SEQUENCE_addr_type_EXPLICIT
TableIndex: 123
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_HostAddress_SEQUENCE_addr_type_INTEGER
TableIndex: 147
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_HostAddress_SEQUENCE_address_EXPLICIT
TableIndex: 157
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_HostAddress_SEQUENCE_address_OCTET_STRING
TableIndex: 181
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_HostAddresses_SEQUENCE_OF
TableIndex: 190
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptedData_SEQUENCE
TableIndex: 206
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptedData_SEQUENCE_etype_EXPLICIT
TableIndex: 218
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptedData_SEQUENCE_etype_INTEGER
TableIndex: 242
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptedData_SEQUENCE_kvno_EXPLICIT
TableIndex: 252
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptedData_SEQUENCE_kvno_INTEGER
TableIndex: 276
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptedData_SEQUENCE_cipher_EXPLICIT
TableIndex: 286
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptedData_SEQUENCE_cipher_OCTET_STRING
TableIndex: 310
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptionKey_SEQUENCE
TableIndex: 319
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptionKey_SEQUENCE_keytype_EXPLICIT
TableIndex: 331
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptionKey_SEQUENCE_keytype_INTEGER
TableIndex: 355
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptionKey_SEQUENCE_keyvalue_EXPLICIT
TableIndex: 365
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncryptionKey_SEQUENCE_keyvalue_OCTET_STRING
TableIndex: 389
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_Ticket_EXPLICIT
TableIndex: 398
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_Ticket_SEQUENCE
TableIndex: 422
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_Ticket_SEQUENCE_tkt_vno_EXPLICIT
TableIndex: 434
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_Ticket_SEQUENCE_tkt_vno_INTEGER
TableIndex: 458
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_Ticket_SEQUENCE_realm_EXPLICIT
TableIndex: 468
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_Ticket_SEQUENCE_sname_EXPLICIT
TableIndex: 502
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_Ticket_SEQUENCE_enc_part_EXPLICIT
TableIndex: 536
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_EXPLICIT
TableIndex: 571
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE
TableIndex: 595
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_flags_EXPLICIT
TableIndex: 607
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_key_EXPLICIT
TableIndex: 641
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_crealm_EXPLICIT
TableIndex: 675
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_cname_EXPLICIT
TableIndex: 709
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_authtime_EXPLICIT
TableIndex: 743
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_starttime_EXPLICIT
TableIndex: 777
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_endtime_EXPLICIT
TableIndex: 811
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_EncTicketPart_SEQUENCE_caddr_EXPLICIT
TableIndex: 845
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_TicketFlags_BIT_STRING
TableIndex: 880
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_AS_REQ_EXPLICIT
TableIndex: 970
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_TGS_REQ_EXPLICIT
TableIndex: 1004
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE
TableIndex: 1038
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE_pvno_EXPLICIT
TableIndex: 1050
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE_pvno_INTEGER
TableIndex: 1074
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE_msg_type_EXPLICIT
TableIndex: 1084
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE_msg_type_INTEGER
TableIndex: 1108
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE_padata_EXPLICIT
TableIndex: 1118
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE_padata_SEQUENCE_OF
TableIndex: 1142
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_SEQUENCE_req_body_EXPLICIT
TableIndex: 1158
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PA_DATA_SEQUENCE
TableIndex: 1193
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PA_DATA_SEQUENCE_padata_type_EXPLICIT
TableIndex: 1205
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PA_DATA_SEQUENCE_padata_type_INTEGER
TableIndex: 1229
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PA_DATA_SEQUENCE_padata_value_EXPLICIT
TableIndex: 1239
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_PA_DATA_SEQUENCE_padata_value_OCTET_STRING
TableIndex: 1263
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE
TableIndex: 1272
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_kdc_options_EXPLICIT
TableIndex: 1284
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_cname_EXPLICIT
TableIndex: 1318
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_realm_EXPLICIT
TableIndex: 1352
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_sname_EXPLICIT
TableIndex: 1386
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_till_EXPLICIT
TableIndex: 1420
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_nonce_EXPLICIT
TableIndex: 1454
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_nonce_INTEGER
TableIndex: 1478
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_etype_EXPLICIT
TableIndex: 1488
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_etype_SEQUENCE_OF
TableIndex: 1512
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_etype_SEQUENCE_OF_INTEGER
TableIndex: 1518
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REQ_BODY_SEQUENCE_addresses_EXPLICIT
TableIndex: 1528
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDCOptions_BIT_STRING
TableIndex: 1563
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_AS_REP_EXPLICIT
TableIndex: 1605
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_TGS_REP_EXPLICIT
TableIndex: 1639
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE
TableIndex: 1673
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_pvno_EXPLICIT
TableIndex: 1685
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_pvno_INTEGER
TableIndex: 1709
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_msg_type_EXPLICIT
TableIndex: 1719
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_msg_type_INTEGER
TableIndex: 1743
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_crealm_EXPLICIT
TableIndex: 1753
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_cname_EXPLICIT
TableIndex: 1787
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_ticket_EXPLICIT
TableIndex: 1821
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KDC_REP_SEQUENCE_enc_part_EXPLICIT
TableIndex: 1855
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_EXPLICIT
TableIndex: 1890
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE
TableIndex: 1914
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_pvno_EXPLICIT
TableIndex: 1926
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_pvno_INTEGER
TableIndex: 1950
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_msg_type_EXPLICIT
TableIndex: 1960
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_msg_type_INTEGER
TableIndex: 1984
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_stime_EXPLICIT
TableIndex: 1994
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_error_code_EXPLICIT
TableIndex: 2028
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_error_code_INTEGER
TableIndex: 2052
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_realm_EXPLICIT
TableIndex: 2062
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_sname_EXPLICIT
TableIndex: 2096
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_e_text_EXPLICIT
TableIndex: 2130
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Tickets_KRB_ERROR_SEQUENCE_e_text_CharacterString
TableIndex: 2154
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
